// Helpers for the application component's tests: its property rows as data (name, family, initial
// value, whether the Excel member takes the locale; from the component's own rows), values that differ
// from a given one, a form class with handlers registered by name, and a descendant that can put
// itself into the writing state.
#pragma once

#include "officecomp/excel/ExcelApplication.h"
#include "officecomp/framework/TypeInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace officecomp::excel::test {

struct TRowInfo {
  std::string Name;
  std::string Family; // "H", "H9", "HG", "R", "R9", "W", "F"
  std::string Member; // Excel's member ("_" for a field)
  bool Locale;
  TPropValue Initial;
};

// The component's property rows, as the row expansions publish them.
inline const std::vector<TRowInfo>& PropertyRows() {
  static const std::vector<TRowInfo> Rows = [] {
    std::vector<TRowInfo> Out;
    for (const components::TPropertyRow& Row : TExcelApplication::PropertyRows())
      Out.push_back({std::string(Row.Name), std::string(Row.Family), std::string(Row.Member), Row.UsesLocale,
                     Row.Initial});
    return Out;
  }();
  return Rows;
}

inline std::vector<TRowInfo> RowsOf(std::initializer_list<const char*> Families) {
  std::vector<TRowInfo> Out;
  for (const TRowInfo& R : PropertyRows())
    for (const char* F : Families)
      if (R.Family == F) Out.push_back(R);
  return Out;
}

// A value of the same kind that differs from v.
inline TPropValue Different(const TPropValue& v) {
  return std::visit(
      [](const auto& x) -> TPropValue {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, WordBool>)
          return TPropValue(std::in_place_index<4>, x ? WordFalse : WordTrue);
        else if constexpr (std::is_same_v<T, bool>)
          return TPropValue(!x);
        else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::uint32_t>)
          return TPropValue(T(x + 7));
        else if constexpr (std::is_same_v<T, double>)
          return TPropValue(x + 1.5);
        else if constexpr (std::is_same_v<T, WideString>)
          return TPropValue(x + u"-changed");
        else
          return TPropValue(x);
      },
      v);
}

// A value Excel accepts for the row that differs from v (Excel refuses unknown constants of some
// enumerations).
inline TPropValue Changed(const TRowInfo& Row, const TPropValue& v) {
  struct Alternative {
    const char* Name;
    std::int32_t A, B;
  };
  static const Alternative Alternatives[] = {{"WindowState", -4137, -4143},
                                             {"Calculation", -4135, -4105},
                                             {"Cursor", 2, -4143},
                                             {"ReadingOrder", -5004, -5003}};
  for (const Alternative& Alt : Alternatives)
    if (Row.Name == Alt.Name)
      return TPropValue(
          static_cast<TOleEnum>(std::get<std::uint32_t>(v) == static_cast<TOleEnum>(Alt.A) ? Alt.B : Alt.A));
  return Different(v);
}

inline std::string Show(const TPropValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, WideString>)
          return "'" + WideToString(x) + "'";
        else if constexpr (std::is_arithmetic_v<T>)
          return std::to_string(x);
        else
          return "?";
      },
      v);
}

inline const TPropInfo& Property(const std::string& Name) {
  const TPropInfo* P = TExcelApplication::ClassInfo().FindProperty(Name);
  if (!P) throw std::runtime_error("no property " + Name);
  return *P;
}

// A harmless argument of a method row's parameter type: a null interface, else a default value.
template <class T> auto TArgOf() {
  if constexpr (std::is_base_of_v<IUnknown, T>)
    return static_cast<T*>(nullptr);
  else
    return T{};
}

// A descendant that can be put into the framework's writing state, as the form writer does.
class TTestApplication : public TExcelApplication {
public:
  using TExcelApplication::TExcelApplication;
  void SetWriting(bool On) { SetComponentStateFlag(csWriting, On); }
};

// A form whose handlers are streamed by name.
class TExcelForm : public TComponent {
public:
  explicit TExcelForm(TComponent* AOwner) : TComponent(AOwner) {
    RegisterMethod("AppSheetChange", MethodOf<&TExcelForm::AppSheetChange>(this));
    RegisterMethod("AppWorkbookBeforeClose", MethodOf<&TExcelForm::AppWorkbookBeforeClose>(this));
  }
  static const TClassInfo& ClassInfo() {
    static const TClassInfo Info{"TExcelForm", &TComponent::ClassInfo(), &CreateComponentOf<TExcelForm>, {}};
    return Info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }

  void AppSheetChange(IDispatch*, Excel::ExcelRange*, HRESULT&) { ++Changes; }
  void AppWorkbookBeforeClose(Excel::_Workbook*, WordBool& Cancel, HRESULT&) {
    ++Closes;
    Cancel = WordTrue;
  }
  int Changes = 0;
  int Closes = 0;
};

} // namespace officecomp::excel::test
