// The parent project's program: a GUID made at compile time (consteval, so C++20) and an automation
// string converted by the base layer; the automation layer's usage requirements must make it compile
// and link. Exits 0 when both work.
#include "officecomp/automation/Com.h"
#include "officecomp/automation/WideString.h"

int main() {
  using namespace officecomp;
  constexpr GUID Id = MakeGUID("{00020400-0000-0000-C000-000000000046}");
  const WideString Text = StringToWide("IDispatch");
  return IsEqualGUID(Id, IID_IDispatch) && WideToString(Text) == "IDispatch" ? 0 : 1;
}
