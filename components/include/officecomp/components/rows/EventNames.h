// The names an event row gives: its handler type, T<Kind><Event>Event unless the row names one with
// Handler(T), and its dispatcher, Do<Event> unless the row names one with Dispatcher(D). Used by the
// row expansions; OC_HANDLER_KIND is the component's kind (Application, Workbook, ...).
#pragma once

#include "officecomp/base/Preprocessor.h"

#define OC_EVENT_HANDLER_TYPE(Name, ...)                                                                     \
  OC_PP_PICK(OC_EVENT_HANDLER_OF_, OC_PP_CAT(OC_PP_CAT(T, OC_HANDLER_KIND), OC_PP_CAT(Name, Event)),        \
             __VA_ARGS__)
#define OC_EVENT_DISPATCHER(Name, ...) OC_PP_PICK(OC_EVENT_DISPATCHER_OF_, OC_PP_CAT(Do, Name), __VA_ARGS__)

#define OC_EVENT_HANDLER_OF_Handler(T) T,
#define OC_EVENT_HANDLER_OF_Dispatcher(D)
#define OC_EVENT_DISPATCHER_OF_Handler(T)
#define OC_EVENT_DISPATCHER_OF_Dispatcher(D) D,
