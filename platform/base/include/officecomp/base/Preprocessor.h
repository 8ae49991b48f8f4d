// The preprocessor helpers of every row expansion (the interface rows of the bindings and the doubles,
// the components' rows): iterating over a row's (Type, Name) pairs and named attributes and turning
// them into parameter and argument lists. Only lists are built here; behaviour lives in C++.
#pragma once

#define OC_PP_CAT(a, b) OC_PP_CAT_(a, b)
#define OC_PP_CAT_(a, b) a##b
#define OC_PP_STR(a) OC_PP_STR_(a)
#define OC_PP_STR_(a) #a

// OC_PP_FOR_EACH(m, x1, x2, ...) -> m(x1) m(x2) ...  (up to a few hundred items)
#define OC_PP_PARENS ()
#define OC_PP_EXPAND(...) OC_PP_EXPAND4(OC_PP_EXPAND4(OC_PP_EXPAND4(OC_PP_EXPAND4(__VA_ARGS__))))
#define OC_PP_EXPAND4(...) OC_PP_EXPAND3(OC_PP_EXPAND3(OC_PP_EXPAND3(OC_PP_EXPAND3(__VA_ARGS__))))
#define OC_PP_EXPAND3(...) OC_PP_EXPAND2(OC_PP_EXPAND2(OC_PP_EXPAND2(OC_PP_EXPAND2(__VA_ARGS__))))
#define OC_PP_EXPAND2(...) OC_PP_EXPAND1(OC_PP_EXPAND1(OC_PP_EXPAND1(OC_PP_EXPAND1(__VA_ARGS__))))
#define OC_PP_EXPAND1(...) __VA_ARGS__
#define OC_PP_FOR_EACH(m, ...) __VA_OPT__(OC_PP_EXPAND(OC_PP_FOR_EACH_HELPER(m, __VA_ARGS__)))
#define OC_PP_FOR_EACH_HELPER(m, a1, ...) m(a1) __VA_OPT__(OC_PP_FOR_EACH_AGAIN OC_PP_PARENS(m, __VA_ARGS__))
#define OC_PP_FOR_EACH_AGAIN() OC_PP_FOR_EACH_HELPER

// A list from pieces that each begin with a comma: the first comma is dropped.
#define OC_PP_LIST(...) OC_PP_DROP_FIRST(~__VA_ARGS__)
#define OC_PP_DROP_FIRST(...) OC_PP_DROP_FIRST_(__VA_ARGS__)
#define OC_PP_DROP_FIRST_(x, ...) __VA_ARGS__

// (T, Arg) pairs -> ", T Arg" (event parameters), ", In<T> Arg" (method parameters, In being the
// side's in-parameter type in the component's scope), ", Arg" (the names) and ", T" (the types).
#define OC_PP_PARAMS(...) OC_PP_FOR_EACH(OC_PP_PARAM_, __VA_ARGS__)
#define OC_PP_PARAM_(x) OC_PP_JOIN(OC_PP_PARAM_IF_, OC_PP_IS_PAIR(x))(x)
#define OC_PP_PARAM_IF_0(x)
#define OC_PP_PARAM_IF_1(pair) OC_PP_PARAM__ pair
#define OC_PP_PARAM__(T, Arg) , T Arg
#define OC_PP_IN_PARAMS(...) OC_PP_FOR_EACH(OC_PP_IN_PARAM_, __VA_ARGS__)
#define OC_PP_IN_PARAM_(x) OC_PP_JOIN(OC_PP_IN_PARAM_IF_, OC_PP_IS_PAIR(x))(x)
#define OC_PP_IN_PARAM_IF_0(x)
#define OC_PP_IN_PARAM_IF_1(pair) OC_PP_IN_PARAM__ pair
#define OC_PP_IN_PARAM__(T, Arg) , In<T> Arg
#define OC_PP_NAMES(...) OC_PP_FOR_EACH(OC_PP_NAME_, __VA_ARGS__)
#define OC_PP_NAME_(x) OC_PP_JOIN(OC_PP_NAME_IF_, OC_PP_IS_PAIR(x))(x)
#define OC_PP_NAME_IF_0(x)
#define OC_PP_NAME_IF_1(pair) OC_PP_NAME__ pair
#define OC_PP_NAME__(T, Arg) , Arg
#define OC_PP_TYPES(...) OC_PP_FOR_EACH(OC_PP_TYPE_, __VA_ARGS__)
#define OC_PP_TYPE_(x) OC_PP_JOIN(OC_PP_TYPE_IF_, OC_PP_IS_PAIR(x))(x)
#define OC_PP_TYPE_IF_0(x)
#define OC_PP_TYPE_IF_1(pair) OC_PP_TYPE__ pair
#define OC_PP_TYPE__(T, Arg) , T
#define OC_PP_IN_TYPES(...) OC_PP_FOR_EACH(OC_PP_IN_TYPE_, __VA_ARGS__)
#define OC_PP_IN_TYPE_(x) OC_PP_JOIN(OC_PP_IN_TYPE_IF_, OC_PP_IS_PAIR(x))(x)
#define OC_PP_IN_TYPE_IF_0(x)
#define OC_PP_IN_TYPE_IF_1(pair) OC_PP_IN_TYPE__ pair
#define OC_PP_IN_TYPE__(T, Arg) , In<T>

// ---- Rows of pairs and named attributes -------------------------------------------------------------
// A row's trailing items are (Type, Name) pairs and named attributes (Locale, Member(M), ...) in any
// order: OC_PP_IS_PAIR tells them apart, the pair helpers above skip attributes, and
// OC_PP_ATTRIBUTES(Prefix, items...) expands each attribute A as Prefix##A (each kind of row has its
// own prefix, so an unknown attribute is an unknown name).
#define OC_PP_IS_PAIR(x) OC_PP_SECOND_(OC_PP_IS_PAIR_PROBE x, 0, ~)
#define OC_PP_IS_PAIR_PROBE(...) ~, 1
#define OC_PP_SECOND_(...) OC_PP_SECOND(__VA_ARGS__)
#define OC_PP_SECOND(a, b, ...) b
#define OC_PP_JOIN(a, b) OC_PP_JOIN_(a, b)
#define OC_PP_JOIN_(a, b) a##b
#define OC_PP_HEAD(...) OC_PP_HEAD_(__VA_ARGS__, ~)
#define OC_PP_HEAD_(a, ...) a

// Attributes only: each A of the items becomes Prefix##A.
#define OC_PP_ATTRIBUTES(Prefix, ...) OC_PP_FOR_EACH_P(OC_PP_ATTRIBUTE_, Prefix, __VA_ARGS__)
#define OC_PP_ATTRIBUTE_(Prefix, x) OC_PP_JOIN(OC_PP_ATTRIBUTE_IF_, OC_PP_IS_PAIR(x))(Prefix, x)
#define OC_PP_ATTRIBUTE_IF_0(Prefix, x) OC_PP_JOIN(Prefix, x)
#define OC_PP_ATTRIBUTE_IF_1(Prefix, x)

// OC_PP_FOR_EACH with a fixed first argument: m(p, x1) m(p, x2) ...
#define OC_PP_FOR_EACH_P(m, p, ...) __VA_OPT__(OC_PP_EXPAND(OC_PP_FOR_EACH_P_HELPER(m, p, __VA_ARGS__)))
#define OC_PP_FOR_EACH_P_HELPER(m, p, a1, ...)                                                               \
  m(p, a1) __VA_OPT__(OC_PP_FOR_EACH_P_AGAIN OC_PP_PARENS(m, p, __VA_ARGS__))
#define OC_PP_FOR_EACH_P_AGAIN() OC_PP_FOR_EACH_P_HELPER

// The value of the first attribute Prefix##A that expands to "value," among the items, or Default.
#define OC_PP_PICK(Prefix, Default, ...) OC_PP_HEAD(OC_PP_ATTRIBUTES(Prefix, __VA_ARGS__) Default)
