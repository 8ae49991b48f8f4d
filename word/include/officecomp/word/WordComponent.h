// TWordComponent, the abstract base of every Word component: the shared component base with the Word
// side's traits (EWordError, WordMajorVersion, no locale, no CheckInactive). EWordError is the error
// every Word component raises for its own failures, unrelated to the Excel side's; WordMajorVersion is
// the major version of the Word most recently reached, independent of ExcelMajorVersion.
#pragma once

#include "officecomp/base/Exception.h"
#include "officecomp/bindings/WordInterfaces.h"
#include "officecomp/components/ComponentBase.h"

#include <cstdint>

namespace officecomp::word {

// A Word component's own error: a message text only.
class EWordError : public Exception {
public:
  using Exception::Exception;
};

// The major version of the Word most recently reached by an application component, shared by the
// whole process. 8 from the start; only an application component's activation changes it (a version
// text beginning with "9" gives 9, "1" followed by any character c gives 10 + (c - '0')), and nothing
// resets it. Members that exist from Word 9 on are used only while it is greater than 8.
std::int32_t WordMajorVersion() noexcept;

// The About text of every Word component.
inline constexpr const char* WordAboutText = components::LibraryAboutText;

// The Word side's traits for the shared base.
struct TWordSide {
  using Error = EWordError;
  static constexpr const char* ClassName = "TWordComponent";
  static constexpr const char* AboutText = WordAboutText;
  static constexpr bool HasLocale = false;
  static constexpr bool HasCheckInactive = false;
  static std::int32_t MajorVersion() noexcept { return WordMajorVersion(); }
};

class TWordComponent : public components::TComponentBase<TWordComponent, TWordSide> {
public:
  using TComponentBase::TComponentBase;

protected:
  // How the Word interface rows take an argument of type T: the parameter types of the methods' rows.
  template <class T> using In = xlrows::In<T>;
};

} // namespace officecomp::word

// Instantiated once, in WordComponent.cpp.
extern template class officecomp::components::TComponentBase<officecomp::word::TWordComponent,
                                                             officecomp::word::TWordSide>;
