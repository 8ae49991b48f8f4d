// The access families of the Excel components' property rows, and the storage a row declares in its
// component. The behaviour of each family lives in excel/src/ComponentRows.h; a component's .def file
// says which family each of its properties belongs to.
//
//   H   held: inactive or writing a form file, the held value; else the live one. The setter writes
//       Excel when active, then stores the held value (a failed write stores nothing).
//   H9  as H, gated: held, with no live write, while ExcelMajorVersion is 8 or less.
//   HG  as H, but the live write only when the component's gate allows it (the application's window
//       geometry: only while Excel's WindowState is xlNormal).
//   R   live read-only: inactive or writing, a fixed value; else the live one. Setting does nothing.
//   R9  as R, and the fixed value while ExcelMajorVersion is 8 or less.
//   W   live writable: read as R; the setter writes Excel when active, else does nothing.
//   F   a plain field of the component.
#pragma once

#include <type_traits>

namespace officecomp::excel {

namespace family {
struct H {};
struct H9 {};
struct HG {};
struct R {};
struct R9 {};
struct W {};
struct F {};
} // namespace family

// What a row keeps in its component: a value for the held families and for plain fields, nothing for
// the live ones.
template <class Family, class T> struct TRowStorage { T Value; };
template <class T> struct TRowStorage<family::R, T> {};
template <class T> struct TRowStorage<family::R9, T> {};
template <class T> struct TRowStorage<family::W, T> {};

// How a setter takes a value of type T.
template <class T> using TParam = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

} // namespace officecomp::excel
