/*
 * Answers the problem window host's callbacks from a list of fake child records, kept topmost
 * first. Install points each record entry at a lambda that forwards through gInstalled to the
 * matching method, so the record serves whichever double was installed last. A created child owns
 * a freshly initialised graph or text state; SyncState copies that state to or from the global
 * work copies, and destroying the child frees it.
 */
#include "window_host_double.h"

#include <algorithm>

#include "problem_settings.h"

namespace {

// The installed double, which the record's entries serve.
WindowHostDouble *gInstalled;

}  // namespace

// The record is cleared only while it still points here, so destroying a double that another has
// replaced leaves the newer one installed.
WindowHostDouble::~WindowHostDouble() {
    DestroyAll();
    if (gInstalled == this) Uninstall();
}

void WindowHostDouble::Install() {
    gInstalled = this;
    ProblemWindowHost &h = gProblemWindowHost;
    h.childrenTopFirst = [](WindowId *out, int max) { return gInstalled->ChildrenTopFirst(out, max); };
    h.childKind = [](WindowId w) { return gInstalled->ChildKind(w); };
    h.childNormalRect = [](WindowId w) { return gInstalled->ChildNormalRect(w); };
    h.childShowState = [](WindowId w) { return gInstalled->ChildShowState(w); };
    h.clientRect = [] { return gInstalled->ClientRect(); };
    h.createChild = [](int kind, const WindowPlacement *p) { return gInstalled->CreateChild(kind, p); };
    h.destroyChild = [](WindowId w) { gInstalled->DestroyChild(w); };
    h.syncState = [](WindowId w, int toWindow) { gInstalled->SyncState(w, toWindow); };
    h.setCaption = [](WindowId w, const char *text) { gInstalled->SetCaption(w, text); };
    h.graphTitle = [](WindowId w) { return gInstalled->GraphTitle(w); };
    h.bringToTop = [](WindowId w) { gInstalled->BringToTop(w); };
    h.graphSectionRead = nullptr;
    h.beginProblemText = [] { gInstalled->BeginProblemText(); };
    h.endProblemText = [] { gInstalled->EndProblemText(); };
    h.resetMouseMode = [] { gInstalled->ResetMouseMode(); };
    h.codeLibraryKey = [](int index) { return gInstalled->CodeLibraryKey(index); };
    h.selectCodeLibrary = nullptr;
    h.libraryParamName = nullptr;
    h.libraryParamValue = nullptr;
    // With solverLibraryParams set, both parameter entries stay null, which leaves the list to the
    // loaded solver library.
    if (!solverLibraryParams) {
        h.libraryParamName = [](int i) { return gInstalled->LibraryParamName(i); };
        h.libraryParamValue = [](int i) { return gInstalled->LibraryParamValue(i); };
    }
}

void WindowHostDouble::Uninstall() {
    gInstalled = nullptr;
    gProblemWindowHost = ProblemWindowHost{};
}

// Each DestroyChild call erases the front child it was given, so the loop ends after one call per
// child.
void WindowHostDouble::DestroyAll() {
    while (!children.empty()) DestroyChild(children.front().id);
}

FakeChild *WindowHostDouble::Find(WindowId w) {
    for (FakeChild &c : children)
        if (c.id == w) return &c;
    return nullptr;
}

// Without rect, show is ignored, and CreateChild's default rectangle and show state 0 apply.
WindowId WindowHostDouble::Add(int kind, const WindowRect *rect, int show) {
    WindowPlacement p{};
    if (rect) p = WindowPlacement{*rect, show};
    return CreateChild(kind, rect ? &p : nullptr);
}

std::vector<std::string> WindowHostDouble::CaptionsTopFirst() const {
    std::vector<std::string> out;
    for (const FakeChild &c : children) out.push_back(c.caption);
    return out;
}

// Returns the number of ids copied, at most max: three children with max 2 write the two topmost
// ids and return 2.
int WindowHostDouble::ChildrenTopFirst(WindowId *out, int max) {
    int n = 0;
    for (const FakeChild &c : children)
        if (n < max) out[n++] = c.id;
    return n;
}

int WindowHostDouble::ChildKind(WindowId w) {
    FakeChild *c = Find(w);
    return c ? c->kind : kChildOther;
}

// Precondition: w names a listed child.
WindowRect WindowHostDouble::ChildNormalRect(WindowId w) { return Find(w)->rect; }
int WindowHostDouble::ChildShowState(WindowId w) { return Find(w)->showState; }

// A nonzero failCreate returns 0 without using an id; otherwise ids count up from nextId, 0x1A0
// then 0x1A1. kChildGraph gets a graph state and every other kind a text state, while the unused
// pointer stays null from FakeChild{}.
WindowId WindowHostDouble::CreateChild(int kind, const WindowPlacement *placement) {
    if (failCreate) return 0;
    FakeChild c{};
    c.id = nextId++;
    c.kind = kind;
    c.rect = placement ? placement->rect : WindowRect{20, 20, 400, 300};
    c.showState = placement ? placement->showState : 0;
    if (kind == kChildGraph) {
        c.graph = new GraphWindowState();
        InitGraphState(c.graph);
    } else {
        c.text = new TextWindowState();
        InitTextWindowState(c.text);
    }
    children.insert(children.begin(), c);  // a new child comes on top
    return c.id;
}

void WindowHostDouble::DestroyChild(WindowId w) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->id != w) continue;
        if (it->graph) {
            FreeGraphState(it->graph);
            delete it->graph;
        }
        if (it->text) {
            FreeTextWindowState(it->text);
            delete it->text;
        }
        children.erase(it);
        return;
    }
}

// A nonzero toWindow copies the global work copy into the child's state, and zero copies the
// child's state back out to it; unknown ids do nothing.
void WindowHostDouble::SyncState(WindowId w, int toWindow) {
    FakeChild *c = Find(w);
    if (!c) return;
    if (c->graph) {
        if (toWindow) *c->graph = gGraphWorkCopy;
        else gGraphWorkCopy = *c->graph;
    } else if (c->text) {
        if (toWindow) *c->text = gTextWorkCopy;
        else gTextWorkCopy = *c->text;
    }
}

void WindowHostDouble::SetCaption(WindowId w, const char *text) {
    if (FakeChild *c = Find(w)) c->caption = text;
}

const char *WindowHostDouble::GraphTitle(WindowId w) {
    FakeChild *c = Find(w);
    return c && c->graph && c->graph->title ? c->graph->title : "";
}

void WindowHostDouble::BringToTop(WindowId w) {
    auto it = std::find_if(children.begin(), children.end(), [w](const FakeChild &c) { return c.id == w; });
    // rotate moves the found child to the front and keeps the rest in their order: [A, B, C] with
    // C brought up becomes [C, A, B].
    if (it != children.end()) std::rotate(children.begin(), it, it + 1);
}

// index is 1-based: with libraries {"x", "y"}, 2 gives "y", and 0 or 3 give nullptr.
const char *WindowHostDouble::CodeLibraryKey(int index) {
    return index >= 1 && index <= static_cast<int>(libraries.size()) ? libraries[index - 1].c_str() : nullptr;
}

// gCodeLibraryIndex picks the library 1-based, as in CodeLibraryKey, while i counts parameters
// from 0.
const char *WindowHostDouble::LibraryParamName(int i) {
    const int k = gCodeLibraryIndex;
    if (k < 1 || k > static_cast<int>(libraryParams.size())) return nullptr;
    auto &params = libraryParams[k - 1];
    return i >= 0 && i < static_cast<int>(params.size()) ? params[i].first.c_str() : nullptr;
}

// The pointer is into libraryParams, so writes through it change the double's table; it holds only
// until that vector is reshaped.
double *WindowHostDouble::LibraryParamValue(int i) {
    const int k = gCodeLibraryIndex;
    if (k < 1 || k > static_cast<int>(libraryParams.size())) return nullptr;
    auto &params = libraryParams[k - 1];
    return i >= 0 && i < static_cast<int>(params.size()) ? &params[i].second : nullptr;
}
