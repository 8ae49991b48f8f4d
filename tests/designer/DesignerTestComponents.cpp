// Metadata of the designer's test components.
#include "DesignerTestComponents.h"

namespace officecomp::designtest {

// Holds the count of live components and the type information of the gadget classes. Each
// ClassInfo builds its object on the first call and asks its parent's ClassInfo for the link
// upwards, so the chain is complete whichever class is asked first, and every later call returns
// the same address.
int& LiveGadgets() {
  static int Count = 0;
  return Count;
}

const TClassInfo& TGadget::ClassInfo() {
  static const TPropInfo Props[] = {
      Prop<&TGadget::GetCount, &TGadget::SetCount>("Count", Default(0)),
      Prop<&TGadget::GetMode, &TGadget::SetMode>("Mode", Default(0)),
      Prop<&TGadget::GetLevel, &TGadget::SetLevel>("Level", Default(0)),
      Prop<&TGadget::GetEnabled, &TGadget::SetEnabled>("Enabled", Default(false)),
      Prop<&TGadget::GetShown, &TGadget::SetShown>("Shown", Default(false)),
      Prop<&TGadget::GetRatio, &TGadget::SetRatio>("Ratio"),
      Prop<&TGadget::GetTitle, &TGadget::SetTitle>("Title"),
      Prop<&TGadget::GetCaption, &TGadget::SetCaption>("Caption"),
      Prop<&TGadget::GetNote, &TGadget::SetNote>("Note"),
      Prop<&TGadget::GetData, &TGadget::SetData>("Data"),
      Prop<&TGadget::GetLink, &TGadget::SetLink>("Link"),
      Prop<&TGadget::GetOnPing, &TGadget::SetOnPing>("OnPing"),
  };
  static const TClassInfo Info{"TGadget", &TComponent::ClassInfo(), &CreateComponentOf<TGadget>, Props};
  return Info;
}

const TClassInfo& TSubGadget::ClassInfo() {
  // Adds no properties. The link to TGadget is what makes a search for gadgets list Sub as well.
  static const TClassInfo Info{"TSubGadget", &TGadget::ClassInfo(), &CreateComponentOf<TSubGadget>, {}};
  return Info;
}

const TClassInfo& TGadgetForm::ClassInfo() {
  static const TClassInfo Info{"TGadgetForm", &TComponent::ClassInfo(), &CreateComponentOf<TGadgetForm>, {}};
  return Info;
}

} // namespace officecomp::designtest
