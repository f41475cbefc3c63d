// Leaks LeakSanitizer must not report in a program on GNUstep, one line per
// library, with the reason.
//
// Both libraries are built without frame pointers, so the fast unwinder
// ends a stack at their first frame and the call paths cannot be told
// apart: a library is suppressed whole. The cost: an Objective-C object we
// never release goes unreported here (its stack ends in gnustep-base too);
// ownership of Objective-C objects is kept to small owning types for that
// reason.

const char* __lsan_default_suppressions(void);
const char* __lsan_default_options(void);
void __lsan_disable(void);
void __lsan_enable(void);

const char* __lsan_default_suppressions(void) {
  return
      // The runtime's classes, categories, selectors and method tables,
      // registered as each library loads and kept until the process ends.
      "leak:libobjc.so\n"
      // gnustep-base's process-wide objects (the shared user defaults and
      // their domains, the method lists it copies at start-up), made once
      // and kept in places LeakSanitizer does not scan.
      "leak:libgnustep-base.so\n"
      // The font patterns of the X11 back-end's font list, which fontconfig
      // allocates (without frame pointers) and the back-end keeps for the
      // program's life.
      "leak:libfontconfig.so\n";
}

// Used suppressions are not listed at exit: they are expected in every
// program, and children's standard error stays as the tests compare it.
const char* __lsan_default_options(void) {
  return "print_suppressions=0";
}

// What the shared libraries allocate as they load (the runtime registers
// every class, category and selector of gnustep-base and of our own
// Objective-C files then, some 500 blocks) is not checked at all: before any
// library's initialiser runs (the program's preinit functions run first)
// LeakSanitizer is turned off on the main thread, and on again by the first
// initialiser of the program itself, so that its own static objects and
// everything from main on are checked as before. Matching those blocks
// against the suppressions above symbolized a stack in every process at
// exit, some 0.3 s of CPU time each, hundreds of times in a test run.
static void leakCheckOffWhileLibrariesLoad(void) { __lsan_disable(); }
__attribute__((section(".preinit_array"), used)) static void (*const leakCheckOff)(void) =
    leakCheckOffWhileLibrariesLoad;
__attribute__((constructor(101))) static void leakCheckOnForTheProgram(void) { __lsan_enable(); }
