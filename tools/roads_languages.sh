#!/usr/bin/env bash
# The end-to-end roads (the install road and the sign-in road) in the
# languages other than English, on a built tree: every page of both is laid
# out, checked and compared with the catalogue in each. The tests phase of
# tools/test.sh runs them in English on both user interfaces; here they run
# headless in Spanish, French and Portuguese, and on GNUstep in German,
# whose texts are the longest. The install road as the test user is left
# out: its pages are those of the install road as root.
#
#   tools/roads_languages.sh <build folder>
#
# Like the test run, the roads skip where the stage cannot run (not root,
# no mount namespaces). Each language's captures go to a folder of its own,
# <build folder>/test_output/<language>/e2e/, beside the English ones of the
# test run.
set -euo pipefail
build=$1
roads=("$build/tests/e2e/InstallRoad_test" "$build/tests/e2e/signin/SignInRoad_test")

failed=0
# run LANGUAGE LOCALE FILTER: both roads in that language.
run() {
  local road start
  for road in "${roads[@]}"; do
    start=$SECONDS
    echo "== ${road##*/} in $1 ($3)"
    env LANGUAGE="$1" LANG="$2.UTF-8" TQ_TEST_OUTPUT_DIR="$build/test_output/$1" "$road" --gtest_color=no --gtest_brief=1 --gtest_filter="$3" ||
      failed=1
    echo "== took $(( SECONDS - start )) s"
  done
}
run de de_DE '*/gnustep-*AsUserTheHelper*'
run es es_ES '*/headless-*AsUserTheHelper*'
run fr fr_FR '*/headless-*AsUserTheHelper*'
run pt pt_BR '*/headless-*AsUserTheHelper*'
exit $failed
