// The preprocessor helpers of the row expansions: iterating over a row's (Type, Name) pairs and
// turning them into parameter and argument lists. Only lists are built here; behaviour lives in C++.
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
#define OC_PP_PARAM_(pair) OC_PP_PARAM__ pair
#define OC_PP_PARAM__(T, Arg) , T Arg
#define OC_PP_IN_PARAMS(...) OC_PP_FOR_EACH(OC_PP_IN_PARAM_, __VA_ARGS__)
#define OC_PP_IN_PARAM_(pair) OC_PP_IN_PARAM__ pair
#define OC_PP_IN_PARAM__(T, Arg) , In<T> Arg
#define OC_PP_NAMES(...) OC_PP_FOR_EACH(OC_PP_NAME_, __VA_ARGS__)
#define OC_PP_NAME_(pair) OC_PP_NAME__ pair
#define OC_PP_NAME__(T, Arg) , Arg
#define OC_PP_TYPES(...) OC_PP_FOR_EACH(OC_PP_TYPE_, __VA_ARGS__)
#define OC_PP_TYPE_(pair) OC_PP_TYPE__ pair
#define OC_PP_TYPE__(T, Arg) , T
#define OC_PP_IN_TYPES(...) OC_PP_FOR_EACH(OC_PP_IN_TYPE_, __VA_ARGS__)
#define OC_PP_IN_TYPE_(pair) OC_PP_IN_TYPE__ pair
#define OC_PP_IN_TYPE__(T, Arg) , In<T>
