// TExcelComponent, the abstract base of every Excel component: the shared component base with the
// Excel side's traits (EExcelError, ExcelMajorVersion, LocaleID, CheckInactive). EExcelError is the
// error every Excel component raises for its own failures; ExcelMajorVersion is the major version of
// the Excel most recently reached.
#pragma once

#include "officecomp/base/Exception.h"
#include "officecomp/bindings/ExcelRows.h"
#include "officecomp/components/ComponentBase.h"

#include <cstdint>

namespace officecomp::excel {

// An Excel component's own error: a message text only.
class EExcelError : public Exception {
public:
  using Exception::Exception;
};

// The major version of the Excel most recently reached by an application component, shared by the
// whole process. 8 from the start; only an application component's activation changes it (a version
// text beginning with "9" gives 9, "1x" gives 10 + x), and nothing resets it. Members that exist
// from Excel 9 on are used only while it is greater than 8.
std::int32_t ExcelMajorVersion() noexcept;

// The About text of every Excel component.
inline constexpr const char* ExcelAboutText = components::LibraryAboutText;

// The Excel side's traits for the shared base.
struct TExcelSide {
  using Error = EExcelError;
  static constexpr const char* ClassName = "TExcelComponent";
  static constexpr const char* AboutText = ExcelAboutText;
  static constexpr bool HasLocale = true;
  static constexpr bool HasCheckInactive = true;
  static std::int32_t MajorVersion() noexcept { return ExcelMajorVersion(); }
};

class TExcelComponent : public components::TComponentBase<TExcelComponent, TExcelSide> {
public:
  using TComponentBase::TComponentBase;

protected:
  // How the Excel interface rows take an argument of type T (interfaces as raw pointers, strings and
  // variants by const reference, scalars by value): the parameter types of the methods' rows.
  template <class T> using In = xlrows::In<T>;
};

} // namespace officecomp::excel

// Instantiated once, in ExcelComponent.cpp.
extern template class officecomp::components::TComponentBase<officecomp::excel::TExcelComponent,
                                                             officecomp::excel::TExcelSide>;
