// The names of TGadget, the test-only component below TWidget. No include guard.

#define OC_COMPONENT TGadget
#define OC_BASE TTestComponent
#define OC_INTERFACE IGadget
#define OC_PARENT TWidget
#define OC_HANDLER_KIND Gadget
#define OC_PROPERTIES "GadgetProperties.def"
#define OC_ACTIVATION "GadgetActivation.def"
