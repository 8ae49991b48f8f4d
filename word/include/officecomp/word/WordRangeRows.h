// The names of TWordRange: one place its header and its source both use (see
// components/rows/Define.h). It has no events and no sink. No include guard.

#define OC_COMPONENT TWordRange
#define OC_BASE TWordComponent
#define OC_INTERFACE Word::WordRange
#define OC_PARENT TWordDocument
#define OC_PROPERTIES "officecomp/word/WordRangeProperties.def"
#define OC_METHODS "officecomp/word/WordRangeMethods.def"
#define OC_ACTIVATION "WordRangeActivation.def"
#define OC_MEMBER_VERSIONS versions::Word::WordRange
