#pragma once
// The fake browser's `relay` mode: under Wine a started Unix program cannot
// be waited for or ended, so the tests start this Windows stub instead and
// it asks the test broker (browser_broker.py, a native Python program) to
// run the real browser. The stub lives exactly as long as that browser: it
// exits with the browser's exit code, and when the stub is ended its
// connection drops and the broker ends the browser with everything it
// started.

namespace zm {

// `argv` is the stub's own command line (the executable, the browser
// switches, the start URL). The rest of `fake_browser.mode` beside the
// executable (`relay [url=<u>] [scale=<s>] [window[=min]]`) is read here.
// Returns the exit code the stub ends with: the browser's, or 1 when the
// broker cannot be reached or drops the connection.
int run_relay(int argc, wchar_t** argv);

}  // namespace zm
