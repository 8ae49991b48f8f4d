// Metadata of the framework's test components.
#include "TestComponents.h"

namespace officecomp::test {

// The statics are built on the first call, and the initialiser calls the parent's ClassInfo, so a
// parent is always ready before its descendant, whatever the order of static initialisation.
const TClassInfo& TTestComponent::ClassInfo() {
  static const TPropInfo props[] = {
      Prop<&TTestComponent::GetLevel, &TTestComponent::SetLevel>("Level", Default(0)),
  };
  static const TClassInfo info{"TTestComponent", &TComponent::ClassInfo(), &CreateComponentOf<TTestComponent>,
                               props};
  return info;
}

const TClassInfo& TAllKinds::ClassInfo() {
  // The array order is the order in the file, after the inherited Level. Ratio and Wide have no
  // default and are written even as 0 or ''. Secret is never written, and Mode asks IsModeStored.
  static const TPropInfo props[] = {
      Prop<&TAllKinds::GetInt, &TAllKinds::SetInt>("Int", Default(0)),
      Prop<&TAllKinds::GetEnum, &TAllKinds::SetEnum>("Enum", Default(-4105)),
      Prop<&TAllKinds::GetSmall, &TAllKinds::SetSmall>("Small", Default(0)),
      Prop<&TAllKinds::GetFlag, &TAllKinds::SetFlag>("Flag", Default(false)),
      Prop<&TAllKinds::GetWordFlag, &TAllKinds::SetWordFlag>("WordFlag", Default(true)),
      Prop<&TAllKinds::GetRatio, &TAllKinds::SetRatio>("Ratio"),
      Prop<&TAllKinds::GetText, &TAllKinds::SetText>("Text", Default("")),
      Prop<&TAllKinds::GetWide, &TAllKinds::SetWide>("Wide"),
      Prop<&TAllKinds::GetValue, &TAllKinds::SetValue>("Value"),
      Prop<&TAllKinds::GetPeer, &TAllKinds::SetPeer>("Peer"),
      Prop<&TAllKinds::GetOnEvent, &TAllKinds::SetOnEvent>("OnEvent"),
      Prop<&TAllKinds::GetSecret, &TAllKinds::SetSecret>("Secret", NotStored),
      Prop<&TAllKinds::GetMode, &TAllKinds::SetMode>("Mode", StoredBy<&TAllKinds::IsModeStored>),
  };
  static const TClassInfo info{"TAllKinds", &TTestComponent::ClassInfo(), &CreateComponentOf<TAllKinds>,
                               props};
  return info;
}

const TClassInfo& TTestForm::ClassInfo() {
  // Adds no properties of its own; Tag and Level come from its ancestors.
  static const TClassInfo info{"TTestForm", &TTestComponent::ClassInfo(), &CreateComponentOf<TTestForm>, {}};
  return info;
}

const TClassInfo& TAbstractThing::ClassInfo() {
  // With a null factory the class can be found by name but not created.
  static const TClassInfo info{"TAbstractThing", &TTestComponent::ClassInfo(), nullptr, {}};
  return info;
}

// The fixture calls this before each test, so the same classes are registered repeatedly.
void RegisterTestClasses() {
  RegisterClass(TTestComponent::ClassInfo());
  RegisterClass(TAllKinds::ClassInfo());
  RegisterClass(TTestForm::ClassInfo());
  // Needed so that the AbstractClass case fails on creation, not as an unknown class.
  RegisterClass(TAbstractThing::ClassInfo());
}

} // namespace officecomp::test
