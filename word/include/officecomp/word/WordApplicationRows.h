// The names of TWordApplication: one place its header and its source both use (see
// components/rows/Define.h). Its sink connects whenever it is active, to the event interface of the
// version at that moment: ApplicationEvents2 from Word 9 on, ApplicationEvents for Word 8. No include
// guard.

#define OC_COMPONENT TWordApplication
#define OC_BASE TWordComponent
#define OC_INTERFACE Word::_Application
#define OC_HANDLER_KIND Application
#define OC_PROPERTIES "officecomp/word/WordApplicationProperties.def"
#define OC_METHODS "officecomp/word/WordApplicationMethods.def"
#define OC_EVENTS "officecomp/word/WordApplicationEvents.def"
#define OC_ACTIVATION "WordApplicationActivation.def"
#define OC_SINK TWordApplicationEvents
#define OC_SINK_POLICY WhileActive
#define OC_SINK_IID (WordMajorVersion() > 8 ? Word::DIID_ApplicationEvents2 : Word::DIID_ApplicationEvents)
#define OC_MEMBER_VERSIONS versions::Word::_Application
