#!/usr/bin/env python3
"""Fails on an #include that points up the order of the libraries, and on
a descriptor made without close-on-exec.

The order is written once, in LAYERS below: a library may include itself,
every library listed before it and the framework stand-ins under platform/.
A library in BACKEND_FREE draws through the back-end object the program
hands it and includes no user-interface back-end (BACKENDS), though they
sit below it; its tests may, to pick one.
The stand-ins include each other only, never tqcore or the libraries above.
testsupport/ is for test programs (Name_test.cpp and testdata/ helpers), bench/ and fuzz/, which
sit above everything. A new component folder goes into LAYERS at its place.

Every descriptor the libraries and stand-ins make is close-on-exec from
birth (io/SocketUtil.h), so that a child forked on another thread meanwhile
inherits none: a call that makes one must use its close-on-exec form
(CLOEXEC below); the few calls that must not are in CLOEXEC_EXEMPT with
their reason. Test programs, testsupport/, bench/, fuzz/ and tests/ are not
checked.

Usage: check_layers.py [source root]   (default: the tree this file is in)
"""
import os
import re
import sys

# Lowest first.
LAYERS = [
    "tqcore/base/plat",
    "tqcore/base/rdr",
    "tqcore/base/loc",
    "tqcore/base/cmdline",
    "tqcore/base/crypto",
    "tqcore/base/io",
    "tqcore/base/os",
    "tqcore/base/3rdparty/xml",
    "tqcore/base/rfb",
    "tqcore/base/tqutil",
    "tqcore/libs/ssl",
    "tqcore/base/http",
    "tqcore/libs/ssl/http",
    "tqcore/libs/rfb",
    "tqcore/libs/tqauth",
    "tqcore/libs/svr",
    "libs/hosted",
    "libs/hostedremoteaccess",
    "tqcore/libs/product",
    "libs/score",
    "libs/smisc",
    "libs/adminhelper",
    "tqcore/uilibs/ui",
    "tqcore/uilibs/ui/mac",
    "tqcore/uilibs/mui",
    "tqcore/uilibs/muimisc",
    "tqcore/uilibs/mui/headless",
    "tqcore/uilibs/mui/mac",
    "tqcore/uilibs/muimisc/mac",
    "tqcore/uilibs/uiapp",
    "libs/tqSetup",
    "app",
]
# The user-interface back-ends, and the libraries that include none of them.
BACKENDS = [
    "tqcore/uilibs/ui/mac",
    "tqcore/uilibs/mui/headless",
    "tqcore/uilibs/mui/mac",
    "tqcore/uilibs/muimisc/mac",
    "tqcore/uilibs/uiapp",
]
BACKEND_FREE = ["libs/tqSetup"]
PLATFORM = "platform"
TESTSUPPORT = "testsupport"
# Folders above every library: they may include anything.
TOP = ["bench", "fuzz", "tests"]
SKIP = {".git", "build", "tools"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')

# Calls that make a descriptor: (least number of arguments, what the call
# must hold to be close-on-exec, or None when only another call is).
# opendir is not listed: glibc and the macOS libc open the directory
# close-on-exec themselves; fdopendir and fdopen make no new descriptor.
CLOEXEC = {
    "open": (2, "O_CLOEXEC"), "openat": (3, "O_CLOEXEC"),
    "open64": (2, "O_CLOEXEC"), "openat64": (3, "O_CLOEXEC"),
    "creat": (2, None),
    "dup": (1, None), "dup2": (2, None), "dup3": (3, "O_CLOEXEC"),
    "socket": (3, "SOCK_CLOEXEC"), "socketpair": (4, "SOCK_CLOEXEC"),
    "accept": (3, None), "accept4": (4, "SOCK_CLOEXEC"),
    "pipe": (1, None), "pipe2": (2, "O_CLOEXEC"),
    "fopen": (2, "MODE_E"), "freopen": (3, "MODE_E"), "popen": (2, "MODE_E"),
    "mkstemp": (1, None), "mkstemps": (2, None), "tmpfile": (0, None),
    "mkostemp": (2, "O_CLOEXEC"), "mkostemps": (3, "O_CLOEXEC"),
    "memfd_create": (2, "MFD_CLOEXEC"), "eventfd": (2, "EFD_CLOEXEC"),
    "epoll_create": (1, None), "epoll_create1": (1, "EPOLL_CLOEXEC"),
    "inotify_init": (0, None), "inotify_init1": (1, "IN_CLOEXEC"),
    "signalfd": (3, "SFD_CLOEXEC"), "timerfd_create": (2, "TFD_CLOEXEC"),
    "posix_openpt": (1, "O_CLOEXEC"),
}
CLOEXEC_HINT = {
    "creat": "open with O_CLOEXEC", "dup": "fcntl(F_DUPFD_CLOEXEC) or os::dupCloexec",
    "dup2": "dup3 with O_CLOEXEC or os::dup2Cloexec", "accept": "accept4 with SOCK_CLOEXEC",
    "pipe": "pipe2 with O_CLOEXEC", "mkstemp": "mkostemp with O_CLOEXEC",
    "mkstemps": "mkostemps with O_CLOEXEC", "tmpfile": "open with O_TMPFILE | O_CLOEXEC",
    "epoll_create": "epoll_create1 with EPOLL_CLOEXEC",
    "inotify_init": "inotify_init1 with IN_CLOEXEC",
}
# The calls allowed without close-on-exec: (file, call, a piece of its
# line, why).
CLOEXEC_EXEMPT = [
    ("tqcore/base/io/SocketUtil.cpp", "dup", "copy(dup(fd))",
     "the fallback where the system refuses F_DUPFD_CLOEXEC; the flag is set next"),
    ("tqcore/base/os/LaunchProcess.cpp", "dup2", "dup2(errorPipe, next)",
     "in the forked child before exec: the error pipe moved, made close-on-exec next"),
    ("tqcore/base/os/LaunchProcess.cpp", "dup2", "dup2(pairs[2 * i + 1], next)",
     "in the forked child before exec: a source moved out of the way, closed before exec"),
    ("tqcore/base/os/LaunchProcess.cpp", "dup2", "dup2(pairs[2 * i + 1], pairs[2 * i])",
     "in the forked child before exec: the descriptors the child is given"),
    ("tqcore/base/os/LaunchProcess.cpp", "open", 'open("/dev/null", O_RDWR)',
     "a closed standard descriptor (0-2) filled with /dev/null, inherited like the others"),
    ("tqcore/base/os/LaunchedProcessPipe.cpp", "dup2", "dup2(fd.get(), 2)",
     "the debug log becomes standard error, which children inherit"),
    ("tqcore/base/plat/LogDestFile.cpp", "dup2", "dup2(fileno(stream_), 2)",
     "the log file becomes standard error, which children inherit"),
    ("platform/Security/Authorization.cpp", "dup2", "dup2(channel[1], 0)",
     "in the forked tool before exec: its channel on 0 and 1"),
]
STREAMS = re.compile(r'\b(?:std::)?(?:basic_)?[io]?fstream\b')
CALL = re.compile(r'\b(%s)\s*\(' % "|".join(sorted(CLOEXEC, key=len, reverse=True)))
FCNTL_DUPFD = re.compile(r'\bfcntl\s*\([^;]*\bF_DUPFD\b')
# Words after which name( is a call rather than a declaration.
CALL_KEYWORDS = {"return", "else", "do", "case", "throw", "co_return", "sizeof"}


def component_of(rel):
    """The component a path (relative to the root) belongs to, or None."""
    best = None
    for layer in LAYERS:
        if rel == layer or rel.startswith(layer + "/"):
            if best is None or len(layer) > len(best):
                best = layer
    if best:
        return best
    first = rel.split("/", 1)[0]
    if first == PLATFORM:
        parts = rel.split("/")
        return PLATFORM + "/" + parts[1] if len(parts) > 2 else None
    if first in (TESTSUPPORT, *TOP):
        return first
    return None


def target_of(include, root, platform_names):
    """The component an include names, or None for system headers and
    includes of the including folder itself."""
    if "/" not in include:
        return None
    first = include.split("/", 1)[0]
    if first in platform_names:
        return PLATFORM + "/" + first
    if os.path.exists(os.path.join(root, include)):
        return component_of(include)
    return None


def allowed(src, dst, is_test):
    if src == dst:
        return True
    if dst == TESTSUPPORT:
        return is_test or src in TOP or src == TESTSUPPORT
    if src in TOP or src == TESTSUPPORT:
        return True
    if src.startswith(PLATFORM + "/"):
        return dst.startswith(PLATFORM + "/")
    if dst.startswith(PLATFORM + "/"):
        return True
    if src in LAYERS and dst in LAYERS:
        return LAYERS.index(dst) < LAYERS.index(src)
    return False


def blank_comments_and_strings(text):
    """(code, plain): code has comments and the insides of string and
    character literals blanked, plain only the comments; both keep every
    offset and newline."""
    code, plain = list(text), list(text)
    i, n = 0, len(text)

    def blank(start, end, both):
        for k in range(start, end):
            if text[k] != "\n":
                code[k] = " "
                if both:
                    plain[k] = " "

    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            blank(i, end, True)
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            blank(i, end, True)
            i = end
        elif (text.startswith('R"', i)
              and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_"))):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(")" + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            blank(i + 2, end - 1, False)
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i + 1, j, False)
            i = j + 1
        else:
            i += 1
    return "".join(code), "".join(plain)


def call_arguments(code, plain, start):
    """The arguments (texts of plain) of the call whose '(' is at start, or
    None when it is not closed."""
    depth, args, begin = 0, [], start + 1
    for k in range(start, len(code)):
        c = code[k]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                last = plain[begin:k].strip()
                if last or args:
                    args.append(last)
                return args
        elif c == "," and depth == 1:
            args.append(plain[begin:k].strip())
            begin = k + 1
    return None


def is_call(code, start):
    """Whether the name starting at start is called there (not a method,
    a qualified name other than ::name, or a declaration)."""
    k = start - 1
    while k >= 0 and code[k] in " \t\n":
        k -= 1
    if k < 0:
        return True
    if code[k] == "." or code[k - 1:k + 1] == "->":
        return False
    if code[k - 1:k + 1] == "::":
        k -= 2
        while k >= 0 and code[k] in " \t":
            k -= 1
        return k < 0 or not (code[k].isalnum() or code[k] in "_>")
    if code[k] in "*&":
        # A declarator (DIR* name(...)) after a type; an operator (&&, or
        # after anything but a type) otherwise.
        if code[k - 1:k + 1] == "&&":
            return True
        while k >= 0 and code[k] in "*& \t\n":
            k -= 1
        return k < 0 or not (code[k].isalnum() or code[k] in "_>")
    if code[k].isalnum() or code[k] in "_>":
        end = k + 1
        while k >= 0 and (code[k].isalnum() or code[k] == "_"):
            k -= 1
        return code[k + 1:end] in CALL_KEYWORDS
    return True


def cloexec_problems(rel, text):
    """The descriptor-making calls of a file that lack close-on-exec."""
    code, plain = blank_comments_and_strings(text)
    lines = plain.split("\n")
    problems = []

    def exempt(name, line):
        return any(rel == f and name == c and piece in line for f, c, piece, _ in CLOEXEC_EXEMPT)

    def report(offset, name, what):
        number = code.count("\n", 0, offset) + 1
        if not exempt(name, lines[number - 1]):
            problems.append("%s:%d: %s without close-on-exec: %s" % (rel, number, name, what))

    for m in CALL.finditer(code):
        name = m.group(1)
        if not is_call(code, m.start(1)):
            continue
        args = call_arguments(code, plain, m.end() - 1)
        least, needs = CLOEXEC[name]
        if args is None or len(args) < least:
            continue
        if needs is None:
            report(m.start(1), name, "use " + CLOEXEC_HINT[name])
        elif needs == "MODE_E":
            mode = args[1]
            if not (mode.startswith('"') and "e" in mode.strip('"')):
                report(m.start(1), name, 'its mode needs "e"')
        elif not any(needs in a for a in args):
            report(m.start(1), name, "add " + needs)
    for m in FCNTL_DUPFD.finditer(code):
        report(m.start(), "fcntl", "use F_DUPFD_CLOEXEC")
    for m in STREAMS.finditer(code):
        if lines[code.count("\n", 0, m.start())].lstrip().startswith("#"):
            continue  # the #include alone opens nothing
        report(m.start(), "fstream",
               "C++ file streams open without it; read through a close-on-exec descriptor")
    return problems


# The close-on-exec check on lines of its own, checked on every run: (code,
# how many problems it has).
CLOEXEC_SELF_TEST = [
    ("int fd = dup(x);", 1),
    ("int fd = fcntl(x, F_DUPFD_CLOEXEC, 0);", 0),
    ("int fd = fcntl(x, F_DUPFD, 0);", 1),
    ("UniqueFd fd(open(p, O_RDONLY));", 1),
    ("UniqueFd fd(::open(p, O_RDONLY));", 1),
    ("UniqueFd fd(open(p, O_RDONLY | O_CLOEXEC));", 0),
    ("int s = socket(AF_UNIX, SOCK_STREAM, 0);", 1),
    ("int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);", 0),
    ("if (ok && dup2(a, b) < 0) return;", 1),
    ("int c = accept(fd, nullptr, nullptr);", 1),
    ("if (pipe(fds) < 0) return;", 1),
    ("if (pipe2(fds, O_CLOEXEC) < 0) return;", 0),
    ('FILE* f = fopen(p, "r");', 1),
    ('FILE* f = fopen(p, "re");', 0),
    ("int t = mkstemp(name);", 1),
    ("std::ifstream in(path);", 1),
    ("x.open(p, 0); y->dup(1); Foo::open(a, b); acceptor->accept(io);", 0),
    ("bool open(int a, int b); DIR* opendir(const char* d); MemIoStream pipe(nullptr, 8);", 0),
    ('// dup(fd) here\nthrow SystemException("dup(%d)", fd); /* pipe(x) */', 0),
]


def cloexec_self_test():
    """The self-test cases the check misjudges."""
    return ["%r: %d problem(s), expected %d" % (code, len(cloexec_problems("t.cpp", code)), n)
            for code, n in CLOEXEC_SELF_TEST if len(cloexec_problems("t.cpp", code)) != n]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.dirname(here)
    platform_dir = os.path.join(root, PLATFORM)
    platform_names = {
        d for d in os.listdir(platform_dir) if os.path.isdir(os.path.join(platform_dir, d))
    } if os.path.isdir(platform_dir) else set()

    problems = cloexec_self_test()
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if d not in SKIP and not d.startswith("build")]
            continue
        for name in filenames:
            if not name.endswith((".h", ".hpp", ".c", ".cc", ".cpp", ".mm", ".m")):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name))
            src = component_of(rel)
            if src is None:
                problems.append("%s: not in any component of tools/check_layers.py" % rel)
                continue
            # Test helpers in a testdata/ folder serve test programs only.
            is_test = name.endswith(("_test.cpp", "_test.mm")) or "/testdata/" in "/" + rel
            with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
                text = f.read()
            if not is_test and src not in TOP and src != TESTSUPPORT:
                problems.extend(cloexec_problems(rel, text))
            for number, line in enumerate(text.split("\n"), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                dst = target_of(m.group(2), root, platform_names)
                if dst is None:
                    if m.group(2).startswith(("tqcore/", "libs/", "app/")):
                        problems.append("%s:%d: includes %s, which is in no listed component"
                                        % (rel, number, m.group(2)))
                    continue
                if not allowed(src, dst, is_test):
                    problems.append("%s:%d: %s includes %s (%s), which is not below it"
                                    % (rel, number, src, m.group(2), dst))
                elif src in BACKEND_FREE and dst in BACKENDS and not is_test:
                    problems.append("%s:%d: %s includes the back-end %s (%s); it uses the "
                                    "one the program hands it" % (rel, number, src, m.group(2), dst))
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print("check_layers: %d problem(s): includes against the order or of a back-end, or "
              "descriptors made without close-on-exec (tools/check_layers.py)" % len(problems),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
