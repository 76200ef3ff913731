// Linked into every program of the sanitizer build (tola, tcode, the tests): the first
// report stops the process by SIGABRT, so that a report in a child process is never
// taken for an ordinary exit status (tcode's 1 for a run-time error, tola's 2) by the
// test that started it. The environment's ASAN_OPTIONS / UBSAN_OPTIONS come after these
// and win where they say otherwise.
extern "C" const char* __asan_default_options() {
  return "abort_on_error=1:halt_on_error=1:detect_leaks=1";
}

extern "C" const char* __ubsan_default_options() {
  return "abort_on_error=1:halt_on_error=1:print_stacktrace=1";
}
