// Handlers that record the events they receive, for the event tests of every Excel component: each
// appends "Event(args)" to a log, objects shown by the name Excel gives them (workbooks, sheets), their
// address (ranges, hyperlinks) or caption (windows), integers as numbers, booleans as true/false, and
// sets every Cancel.
#pragma once

#include "officecomp/automation/Dispatch.h"
#include "officecomp/bindings/ExcelInterfaces.h"

#include <string>
#include <type_traits>
#include <vector>

namespace officecomp::excel::test {

template <class T> std::string DescribeArg(const T& V) {
  if constexpr (std::is_pointer_v<T>) {
    if (!V) return "null";
    IDispatch* D = static_cast<IDispatch*>(V);
    try {
      if constexpr (std::is_same_v<T, Excel::ExcelRange*>) // Address(RowAbsolute, ColumnAbsolute, xlA1)
        return DispGetByName(D, u"Address", {EmptyParam, EmptyParam, OleVariant(std::int32_t{1})}).ToString();
      else if constexpr (std::is_same_v<T, Excel::Hyperlink*>)
        return DispGetByName(D, u"Address").ToString();
      else if constexpr (std::is_same_v<T, Excel::Window*>)
        return DispGetByName(D, u"Caption").ToString();
      else
        return DispGetByName(D, u"Name").ToString();
    } catch (const std::exception&) {
      return "object";
    }
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return std::to_string(V);
  } else {
    return V ? "true" : "false";
  }
}

// "C" at each position whose parameter is a WordBool& (a Cancel), "-" elsewhere, from a row's
// parameter text.
inline std::string CancelKinds(const std::string& Params) {
  std::string Kinds;
  std::size_t Pos = 0;
  while ((Pos = Params.find('(', Pos)) != std::string::npos) {
    const std::size_t End = Params.find(')', Pos);
    Kinds += Params.substr(Pos, End - Pos).find("WordBool&") != std::string::npos ? 'C' : '-';
    Pos = End;
  }
  return Kinds;
}

// A handler of type H that logs its event and sets Cancel to true where Kinds says 'C'.
template <class H> H Recorder(const char* Event, std::vector<std::string>& Log, const std::string& Kinds) {
  return H([=, &Log](auto&&... P) {
    std::string Text = std::string(Event) + "(";
    std::size_t Index = 0;
    const std::size_t Arguments = sizeof...(P) - 1; // the last parameter is ReturnValue
    auto Add = [&](auto& V) {
      using T = std::remove_reference_t<decltype(V)>;
      if (Index < Arguments) {
        if (Index) Text += ",";
        if constexpr (std::is_same_v<T, WordBool>) {
          if (Kinds[Index] == 'C') {
            Text += "cancel";
            V = WordTrue;
          } else {
            Text += DescribeArg(V);
          }
        } else {
          Text += DescribeArg(V);
        }
      }
      ++Index;
    };
    (Add(P), ...);
    Log.push_back(Text + ")");
  });
}

} // namespace officecomp::excel::test
