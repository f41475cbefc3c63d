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
