#!/bin/sh
# Run by ctest after the tests (CTEST_CUSTOM_POST_TEST): says why each
# test of the run that ctest reports skipped was skipped, as the test's own
# output has it, which ctest's lines leave out. Takes the run's log,
# Testing/Temporary/LastTest.log, which ctest writes as LastTest.log.tmp
# until it is done, after this.
log=$1.tmp
[ -f "$log" ] || log=$1
[ -f "$log" ] || exit 0
# A skip reason is a "SKIPPED: " or "test setup: " line, or the line after
# GoogleTest's "FILE:LINE: Skipped".
awk '
    /^[0-9]+\/[0-9]+ Test: / {
        name = $0
        sub(/^[0-9]+\/[0-9]+ Test: /, "", name)
        reason = ""
        next
    }
    /^Output:$/ { output = 1; next }
    /^<end of output>$/ { output = 0 }
    !output { after_mark = 0 }
    after_mark { after_mark = 0; if (reason == "") reason = $0 }
    output && /: Skipped$/ { after_mark = 1 }
    output && reason == "" && /(SKIPPED|test setup): / {
        reason = $0
        sub(/.*(SKIPPED|test setup): /, "", reason)
        sub(/" thrown in the test body\.$/, "", reason) # a set-up refused by an exception
    }
    /^Skip regular expression found in output/ {
        if (!said++) print "Skipped, and why:"
        print "  " name ": " (reason == "" ? "(no reason in its output)" : reason)
    }
' "$log"
