/*
 * Starts a program that sits beside the test executable as a child process, with its standard
 * input, output and error bound to files, waits for it and hands back its exit code and the
 * captured bytes. RunTool and RunToolAppending name their files through ScratchPath, write an
 * empty input with WriteFileBytes, call the platform's Spawn and read the results back with
 * ReadFileBytes. ProgramDirectory and ScratchPath keep function-level statics, so scratch names
 * count up within one process and start again at 1 in the next. SplitLines turns captured text
 * into lines for comparison.
 */
#include "tool_runner.h"

#include <cstdio>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace {

// The directory of the running test program, with a trailing separator:
// the programs under test sit beside it, whatever the current directory.
std::string ProgramDirectory() {
    // Computed once and cached; if the path can't be read the result stays empty and is worked out
    // again on the next call.
    static std::string dir;
    if (dir.empty()) {
        // Zeroed, and filled at most to one byte short of its size, so the path stays terminated;
        // readlink writes no terminator itself.
        char path[4096] = {};
#ifdef _WIN32
        GetModuleFileNameA(nullptr, path, sizeof path - 1);
#else
        if (readlink("/proc/self/exe", path, sizeof path - 1) < 0) path[0] = 0;
#endif
        dir = path;
        // Keeps everything up to and including the last separator: "/b/tests/trimvex_test" gives
        // "/b/tests/". With no separator find_last_of gives npos, npos + 1 wraps to 0, and the
        // string is left empty.
        dir.erase(dir.find_last_of("/\\") + 1);
    }
    return dir;
}

#ifdef _WIN32
// The quoting that the C runtime's argument parser undoes.
std::string QuoteArgument(const std::string &arg) {
    // Non-empty arguments free of blanks, tabs and quotes pass unchanged; an empty one becomes ""
    // so it still counts as an argument.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string quoted = "\"";
    size_t backslashes = 0;
    // Backslashes are held back until the next character shows whether they precede a quote:
    // before one each is doubled and one more escapes the quote, so a\"b becomes "a\\\"b";
    // elsewhere they are kept as they were.
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') quoted.append(2 * backslashes + 1, '\\');
        else quoted.append(backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

enum Opening { kRead, kWrite, kAppend };

// Standard input is shared for writing as a command shell's "<" shares it:
// the program may open the same file for output; an appended output (">>")
// is shared for reading and writing alike.
HANDLE OpenInherited(const std::string &path, Opening opening) {
    // bInheritHandle is TRUE so a child created with handle inheritance receives these handles.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    const DWORD share = opening == kWrite ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    // FILE_APPEND_DATA without GENERIC_WRITE makes every write land at the end, and OPEN_ALWAYS
    // keeps what the file already held.
    const DWORD access = opening == kRead ? GENERIC_READ : opening == kWrite ? GENERIC_WRITE : FILE_APPEND_DATA;
    const DWORD disposition = opening == kRead ? OPEN_EXISTING : opening == kWrite ? CREATE_ALWAYS : OPEN_ALWAYS;
    return CreateFileA(path.c_str(), access, share, &sa, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Spawn(const std::string &exe, const std::vector<std::string> &args, const std::string &in,
          const std::string &out, const std::string &err, bool appendOut) {
    std::string line = QuoteArgument(ProgramDirectory() + exe);
    for (const std::string &a : args) line += " " + QuoteArgument(a);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = OpenInherited(in, kRead);
    si.hStdOutput = OpenInherited(out, appendOut ? kAppend : kWrite);
    si.hStdError = OpenInherited(err, kWrite);
    PROCESS_INFORMATION pi = {};
    // CreateProcessA may write into its command line, so it gets a writable, terminated copy.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    int code = -1;
    if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD exitCode = 0;
        if (GetExitCodeProcess(pi.hProcess, &exitCode)) code = static_cast<int>(exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // The parent's copies of the three handles are closed whether or not the child started.
    CloseHandle(si.hStdInput);
    CloseHandle(si.hStdOutput);
    CloseHandle(si.hStdError);
    return code;
}
#else
int Spawn(const std::string &exe, const std::vector<std::string> &args, const std::string &in,
          const std::string &out, const std::string &err, bool appendOut) {
    const std::string path = ProgramDirectory() + exe;
    std::vector<char *> argv;
    // argv points into path and args, which outlive the spawn; the program's own path is argv[0].
    argv.push_back(const_cast<char *>(path.c_str()));
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions open the three files as descriptors 0, 1 and 2 in the child before the
    // program runs.
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | (appendOut ? O_APPEND : O_TRUNC),
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    int code = -1;
    if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Only a normal exit yields a code; a child ended by a signal leaves -1.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return code;
}
#endif

}  // namespace

std::string ScratchPath(const std::string &extension) {
    // Counts up from 0 in each process, so the first name is scratch/1 plus the extension and
    // later runs of the test program reuse the same names.
    static int serial;
    const std::string dir = ProgramDirectory() + "scratch";
    // The directory is made on the first call only; mkdir failing because it already exists is
    // ignored.
    if (serial == 0) {
#ifdef _WIN32
        _mkdir(dir.c_str());
#else
        mkdir(dir.c_str(), 0755);
#endif
    }
    // A forward slash on every platform; tests that take scratch paths apart search for '/'.
    return dir + "/" + std::to_string(++serial) + extension;
}

std::string ReadFileBytes(const std::string &path) {
    std::string bytes;
    // A file that can't be opened reads as empty; binary mode keeps CR LF as written.
    if (FILE *f = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        fclose(f);
    }
    return bytes;
}

void WriteFileBytes(const std::string &path, const std::string &bytes) {
    // Truncates earlier contents, so an empty string leaves an empty file; a file that can't be
    // opened is skipped without notice.
    if (FILE *f = fopen(path.c_str(), "wb")) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
}

ToolRun RunTool(const std::string &exe, const std::vector<std::string> &args,
                const std::string &stdinPath) {
    std::string in = stdinPath;
    // With no input given, a fresh empty file stands in for standard input, so the child reads end
    // of file at once instead of waiting on the console.
    if (in.empty()) {
        in = ScratchPath(".in");
        WriteFileBytes(in, "");
    }
    const std::string out = ScratchPath(".out"), err = ScratchPath(".err");
    ToolRun run;
    run.exitCode = Spawn(exe, args, in, out, err, false);
    run.out = ReadFileBytes(out);
    run.err = ReadFileBytes(err);
    return run;
}

ToolRun RunToolAppending(const std::string &exe, const std::vector<std::string> &args,
                         const std::string &appendedPath) {
    // Only the input and error go to scratch files; the appended output is the caller's file and
    // is not read back.
    const std::string in = ScratchPath(".in"), err = ScratchPath(".err");
    WriteFileBytes(in, "");
    ToolRun run;
    run.exitCode = Spawn(exe, args, in, appendedPath, err, true);
    run.err = ReadFileBytes(err);
    return run;
}

std::vector<std::string> SplitLines(const std::string &text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Example: "a\r\n\nb" gives {"a", "", "b"}; a final newline adds no empty line, and empty text
    // gives no lines.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        size_t end = nl;
        // Only a carriage return right before the newline, or at the very end of the text, is
        // dropped.
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = nl + 1;
    }
    return lines;
}
