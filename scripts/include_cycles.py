#!/usr/bin/env python3
"""Finds cycles between the units of the product and includes against the layout.

A unit is a header with its source file (graph_pipeline.h and .cpp). Unit A
uses unit B when a file of A includes B's header, or when it names a
function or variable that only B's source defines and that a header A
includes (or A itself) declares: a call through a shared header such as
app.h counts as well as an include. A cycle is a set of units that use each
other round. Includes are resolved the way the build's include folders do:
first beside the including file, then by the name anywhere in the product.
The reading is textual: a name only counts where exactly one unit defines it
and, for a member function, where the file names its class; static names
and calls through function pointers (hook records) are not uses.

The layout: each folder uses (includes or calls) only itself and the folders
before it in LAYOUT, and the portable folders include no Windows header; a
unit of the engine uses only units of its own layer and of those before it
in ENGINE_LAYERS.
Tests (tests/ and the tests/ folders of the companions) are not product.

Usage: include_cycles.py [SOURCE_ROOT] [--known] [--allow UNIT,UNIT,...] [FOLDER ...]
Every cycle found is listed. With --known the cycles of KNOWN_CYCLES pass,
and an --allow names one more by its units; a known cycle may shrink but
not take in a unit it does not name. Any other cycle or a layout fault fails.
Exit status 0 when the folders are clean, 1 with the faults listed.
"""
import os
import re
import sys

# Bottom to top, as in the README's layout list; a folder may include its
# own headers and those of the folders before it in its list of uses.
LAYOUT = [
    ("formats", []),
    ("resources", []),
    ("engine", ["formats", "resources"]),
    ("graphics", ["formats", "resources", "engine"]),
    ("document", ["formats", "resources", "engine", "graphics"]),
    ("win32", ["formats", "resources", "engine", "graphics", "document"]),
    ("graph_windows", ["formats", "resources", "engine", "graphics", "document", "win32"]),
    ("shell", ["formats", "resources", "engine", "graphics", "document", "win32", "graph_windows"]),
    ("plugins", ["formats"]),
    ("tools", ["formats"]),
]
PORTABLE_FOLDERS = ["formats", "engine", "graphics", "document"]
WINDOWS_HEADERS = {"windows.h", "windowsx.h", "commctrl.h", "commdlg.h", "shellapi.h", "shlobj.h",
                   "richedit.h", "winspool.h", "ole2.h", "objbase.h", "mmsystem.h", "winuser.h"}
PRODUCT_FOLDERS = [folder for folder, _ in LAYOUT]

# The engine's units in layers, bottom to top, as in the README's layout
# list. A unit named in no layer is not held to one.
ENGINE_LAYERS = [
    ("foundation", ["platform", "heap", "x87_unit", "string_table", "messages", "memory",
                    "number_format", "settings", "settings_store", "run_state", "run_host",
                    "value_stack", "solver_method", "eval_errors", "fpu_faults", "opcodes", "coarse_clock"]),
    ("problem", ["problem_settings", "workspace", "projection"]),
    ("numerics", ["math_routines", "builtin_math", "linear_algebra", "root_finder"]),
    ("language", ["run_control", "drawing_commands", "file_channels", "solver_dll_entry",
                  "builtin_tables", "math_plugins", "mathlink", "compiler", "interpreter",
                  "fused_equations"]),
    ("run", ["bridges", "dop853", "dop853_coefficients", "map_stepper", "shooting", "run_engine",
             "solver_dll", "compile_problem"]),
]

# Cycles that are known and not yet cut, each by name with its units: with
# --known they pass, so that a check can guard against new ones while an old
# one is being cut. None is left.
KNOWN_CYCLES = {}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
SOURCE_SUFFIXES = (".h", ".cpp", ".inc")
IDENTIFIER = re.compile(r"[A-Za-z_]\w*")
# Comments, then string and character literals (kept as empty quotes).
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "alignof", "decltype", "catch",
            "__attribute__", "__declspec", "static_assert", "noexcept", "operator", "defined"}


def is_test_path(path):
    return "tests" in path.split(os.sep)


def product_files(root):
    for folder in PRODUCT_FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in names:
                path = os.path.relpath(os.path.join(dirpath, name), root)
                if name.endswith(SOURCE_SUFFIXES) and not is_test_path(path):
                    yield path


def unit_of(path):
    return os.path.splitext(path)[0]


def folder_of(path):
    return path.split(os.sep)[0]


def resolve(root, including, name, by_name):
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    candidates = by_name.get(os.path.basename(name), [])
    return candidates[0] if len(candidates) == 1 else None


def strip_code(text):
    """The text without comments, literals and preprocessor lines."""
    def blank(match):
        token = match.group(0)
        if token.startswith("/"):
            return "\n" * token.count("\n") if token.startswith("/*") else ""
        return token[0] * 2
    text = COMMENT_OR_LITERAL.sub(blank, text)
    return re.sub(r"^[ \t]*#.*?(?<!\\)$", "", text, flags=re.M | re.S)


def scan(code):
    """What the code defines at namespace scope and what its code uses.

    Returns (names, members, internal, plain, qualified): functions and
    variables of external linkage, member definitions as {name: {classes}},
    names of internal linkage, and the identifiers used inside function
    bodies and initializers, plain and after . -> or ::."""
    names, members, internal_names = set(), {}, set()
    plain, qualified = set(), set()
    stack = []  # kinds of the open braces: "ns", "anon", "class" or "code"
    chunk = []

    def at_namespace_scope():
        return all(kind in ("ns", "anon") for kind in stack)

    def internal(text):
        return "anon" in stack or re.match(r"(template\s*<.*?>\s*)?(static|constexpr)\b", text) is not None

    def function_name(text):
        depth = 0
        for match in re.finditer(r"[()]", text):
            if match.group(0) == "(":
                before = re.search(r"((?:\w+\s*::\s*)*)(~?\w+)\s*$", text[:match.start()])
                if depth == 0 and before and before.group(2) not in KEYWORDS:
                    qualifier = re.findall(r"\w+", before.group(1))
                    return (qualifier[-1] if qualifier else None), before.group(2)
                depth += 1
            else:
                depth -= 1
        return None, None

    def variable_names(text):
        text = re.sub(r"\{.*", "", text)
        found, depth, part = [], 0, ""
        for ch in text + ",":
            if ch in "([<":
                depth += 1
            elif ch in ")]>":
                depth -= 1
            if ch == "," and depth == 0:
                head = re.split(r"[=\[]", part)[0]
                match = re.search(r"((?:\w+\s*::\s*)*)(\w+)\s*$", head)
                if match:
                    qualifier = re.findall(r"\w+", match.group(1))
                    found.append(((qualifier[-1] if qualifier else None), match.group(2)))
                part = ""
            else:
                part += ch
        return found

    def record(owner, name, is_internal):
        if is_internal:
            internal_names.add(name)
        elif owner:
            members.setdefault(name, set()).add(owner)
        else:
            names.add(name)

    def take_definition(text, opens_block):
        text = " ".join(text.split())
        if not text or re.match(r"(typedef|using|friend|class|struct|union|enum|namespace|static_assert)\b", text):
            return
        if re.match(r"(extern|template)\b", text) and not opens_block:
            return  # a declaration
        hidden = internal(text)
        if "(" in text.split("=")[0]:
            if opens_block:
                owner, name = function_name(text)
                if name and owner != name and not name.startswith("~"):
                    record(owner, name, hidden)
        else:
            for owner, name in variable_names(text):
                record(owner, name, hidden)

    def take_uses(text):
        for match in re.finditer(r"(\.|->|::)?\s*([A-Za-z_]\w*)", text):
            (qualified if match.group(1) else plain).add(match.group(2))

    for token in re.finditer(r"[{};]|[^{};]+", code):
        piece = token.group(0)
        in_code = "code" in stack
        if piece == "{":
            text = " ".join("".join(chunk).split())
            chunk = []
            if in_code:
                stack.append("code")
                continue
            if at_namespace_scope():
                if re.match(r"(inline\s+)?namespace\b", text):
                    stack.append("ns" if re.match(r"(inline\s+)?namespace\s+\w", text) else "anon")
                    continue
                if re.match(r'extern\s*""$', text):
                    stack.append("ns")
                    continue
                take_definition(text, True)
            declaration = text.split("=")[0]
            if "=" not in text and (re.match(r"(template\s*<.*?>\s*)?(class|struct|union|enum)\b", text)
                                    or "(" not in declaration):
                stack.append("class")
            else:
                if "=" in text:
                    take_uses(text[text.index("=") + 1:])
                stack.append("code")
        elif piece == "}":
            if stack:
                stack.pop()
            chunk = []
        elif piece == ";":
            text = "".join(chunk)
            if at_namespace_scope():
                take_definition(text, False)
            if in_code:
                take_uses(text)
            elif "=" in text:
                take_uses(text[text.index("=") + 1:])
            chunk = []
        else:
            if in_code:
                take_uses(piece)
            else:
                chunk.append(piece)
    return names, members, internal_names, plain, qualified


def read_product(root):
    files = sorted(product_files(root))
    by_name = {}
    for f in files:
        by_name.setdefault(os.path.basename(f), []).append(f)
    texts, includes, system_includes = {}, {}, {}
    for f in files:
        with open(os.path.join(root, f), encoding="latin-1") as text:
            raw = text.read()
        texts[f] = strip_code(raw)
        includes[f] = [(name, resolve(root, f, name, by_name)) for name in INCLUDE.findall(raw)]
        system_includes[f] = SYSTEM_INCLUDE.findall(raw)
    return files, texts, includes, system_includes


def include_closure(f, includes):
    seen, todo = set(), [f]
    while todo:
        for _, target in includes.get(todo.pop(), []):
            if target and target not in seen:
                seen.add(target)
                todo.append(target)
    return seen


def unit_graph(root, checked):
    files, texts, includes, _ = read_product(root)
    graph, why = {}, {}

    def use(a, b, reason):
        if a != b:
            graph.setdefault(a, set()).add(b)
            why.setdefault((a, b), set()).add(reason)

    in_checked = {f: folder_of(f) in checked for f in files}
    for f in files:
        if not in_checked[f]:
            continue
        for _, target in includes[f]:
            if target and in_checked[target]:
                use(unit_of(f), unit_of(target), "#include")

    # Who defines each name: plain names by unit, members by unit and class.
    scans = {f: scan(texts[f]) for f in files if in_checked[f]}
    definers, member_definers, own = {}, {}, {}
    for f, (names, members, internal_names, _, _) in scans.items():
        own.setdefault(unit_of(f), set()).update(names, members, internal_names)
        if not f.endswith(".cpp"):
            continue
        for name in names:
            definers.setdefault(name, set()).add(unit_of(f))
        for name, owners in members.items():
            for owner in owners:
                member_definers.setdefault(name, {}).setdefault(unit_of(f), set()).add(owner)
    tokens = {f: set(IDENTIFIER.findall(texts[f])) for f in files}
    for f, (_, _, _, plain, qualified) in scans.items():
        unit = unit_of(f)
        declared = set(tokens[f])
        for header in include_closure(f, includes):
            declared |= tokens.get(header, set())
        for name in plain - own[unit]:
            units = definers.get(name)
            if units and len(units) == 1 and name in declared:
                use(unit, next(iter(units)), name)
        for name in (plain | qualified) - own[unit]:
            by_unit = member_definers.get(name)
            if by_unit and len(by_unit) == 1 and name not in definers:
                definer, owners = next(iter(by_unit.items()))
                if owners & tokens[f]:
                    use(unit, definer, name)
    return graph, why


def layout_faults(root, checked, graph, why):
    """Uses of a unit of a folder the layout puts later, or of an engine
    layer that comes later, includes and calls alike, and Windows headers in
    the portable folders."""
    files, _, _, system_includes = read_product(root)
    allowed = dict(LAYOUT)
    layer_of = {os.path.join("engine", unit): (index, name)
                for index, (name, units) in enumerate(ENGINE_LAYERS) for unit in units}
    faults = []
    for unit in sorted(graph):
        folder = folder_of(unit)
        for used in sorted(graph[unit]):
            reasons = ", ".join(sorted(why[(unit, used)]))
            if folder_of(used) != folder and folder_of(used) not in allowed[folder]:
                faults.append("%s uses %s (%s; %s/ may not use %s/)" % (
                    unit, used, reasons, folder, folder_of(used)))
            elif unit in layer_of and used in layer_of and layer_of[used][0] > layer_of[unit][0]:
                faults.append("%s uses %s (%s; the engine's %s may not use its %s)" % (
                    unit, used, reasons, layer_of[unit][1], layer_of[used][1]))
    for f in files:
        folder = folder_of(f)
        if folder in PORTABLE_FOLDERS and folder in checked:
            for name in system_includes[f]:
                if name.lower() in WINDOWS_HEADERS:
                    faults.append("%s includes <%s> (portable folder)" % (f, name))
    return faults


def cycles(graph):
    """Strongly connected components of more than one unit (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return found


def main(argv):
    args = argv[1:]
    allowed = []
    if "--known" in args:
        args.remove("--known")
        allowed += [(name, set(u.replace("/", os.sep) for u in units)) for name, units in KNOWN_CYCLES.items()]
    while "--allow" in args:
        at = args.index("--allow")
        allowed.append(("allowed", set(unit.replace("/", os.sep) for unit in args[at + 1].split(","))))
        del args[at:at + 2]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    checked = args[1:] or PRODUCT_FOLDERS
    graph, why = unit_graph(root, checked)
    failed = False
    found = cycles(graph)
    for component in found:
        members = set(component)
        known = [name for name, units in allowed if members <= units]
        failed = failed or not known
        print("%scycle between %d units:" % ("known (%s) " % known[0] if known else "", len(component)))
        for unit in component:
            for used in sorted(members & graph.get(unit, set())):
                reasons = sorted(why[(unit, used)])
                shown = ", ".join(reasons[:6]) + (", ..." if len(reasons) > 6 else "")
                print("  %s -> %s (%s)" % (unit, used, shown))
    for name, units in allowed:
        if not any(set(component) <= units for component in found):
            print("known cycle no longer found (its entry can go): %s" % name)
    for fault in layout_faults(root, checked, graph, why):
        failed = True
        print("layout: " + fault)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
