// CapturedConsole, apart from the other helpers so that only the tests that use it link the
// console of platform/.
#include "captured_streams.h"
#include "console.h"

using namespace toolset::platform;

CapturedConsole::~CapturedConsole() { console_finish(); }

std::string CapturedConsole::out() {
  console_finish();
  return streams_.out();
}

std::string CapturedConsole::err() {
  console_finish();
  return streams_.err();
}
