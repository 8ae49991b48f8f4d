// The names of TWordDocument: one place its header and its source both use (see
// components/rows/Define.h). Its sink connects while a handler is assigned, to the document's
// DocumentEvents. No include guard.

#define OC_COMPONENT TWordDocument
#define OC_BASE TWordComponent
#define OC_INTERFACE Word::_Document
#define OC_PARENT TWordApplication
#define OC_HANDLER_KIND Document
#define OC_PROPERTIES "officecomp/word/WordDocumentProperties.def"
#define OC_METHODS "officecomp/word/WordDocumentMethods.def"
#define OC_EVENTS "officecomp/word/WordDocumentEvents.def"
#define OC_ACTIVATION "WordDocumentActivation.def"
#define OC_SINK TWordDocumentEvents
#define OC_SINK_POLICY WhileHandlerAssigned
#define OC_SINK_IID Word::DIID_DocumentEvents
#define OC_MEMBER_VERSIONS versions::Word::_Document
