// Component streaming: golden text of a fixture form, byte-exact round trips through text and binary,
// references and handlers by name, DefineProperties entries, state flags while writing and reading,
// Loaded after everything, and reader errors that leave nothing half-built.
#include <memory>

#include "FrameworkFixture.h"

namespace officecomp::test {
namespace {

using Lines = std::vector<std::string>;

// The text writer ends lines with CR LF, as the designer does; expectations are written with LF.
std::string Crlf(std::string_view lf) {
  // Every LF gains a CR in front, so "a\nb" becomes "a\r\nb". Pass text with bare LF: an existing
  // CR LF would come out as CR CR LF.
  std::string out;
  for (char c : lf) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

class StreamingTest : public FrameworkTest {
protected:
  // A form with two TAllKinds: First refers to Second (declared after it), uses a handler of the
  // form and a DefineProperties entry; Second keeps its defaults except a few.
  static std::unique_ptr<TTestForm> MakeForm() {
    // The unique_ptr owns just the form. First and Second are raw pointers that belong to the form
    // through the owner argument, so they die with it and must not be deleted separately.
    auto form = std::make_unique<TTestForm>(nullptr);
    form->SetName("Form1");
    form->SetTag(3);
    auto* first = new TAllKinds(form.get());
    first->SetName("First");
    first->SetLevel(2);
    first->SetInt(-70000);
    // The cast wraps the negative number to unsigned: -4143 is held as 0xFFFFEFD1, which the
    // reading test compares against. The text still has to show -4143.
    first->SetEnum(static_cast<TOleEnum>(-4143));
    // 255 is the largest value Small takes; the OutOfRange case below shows 256 being refused on
    // reading.
    first->SetSmall(255);
    first->SetFlag(true);
    // WordFlag defaults to true in the metadata, so False is the value that has to appear in the
    // file.
    first->SetWordFlag(WordFalse);
    first->SetRatio(1.5);
    first->SetText("It's caf\xC3\xA9");
    first->SetWide(u"Wide text");
    // A string variant that looks like a number. It must be written quoted, as '12', or it would
    // come back as an integer.
    first->SetValue(OleVariant(u"12"));
    first->SetOnEvent(MethodOf<&TTestForm::ItemChanged>(form.get()));
    // Given a value on purpose: if Secret were left empty, its absence from the golden text would
    // not prove that NotStored is honoured.
    first->SetSecret(u"hunter2");
    first->SetMode(5);
    first->ExtraText = "extra";
    auto* second = new TAllKinds(form.get());
    second->SetName("Second");
    second->SetInt(7); // everything else at its default: absent
    // The peers refer to each other, which covers both directions: First's reference points
    // forward in the file and Second's points back.
    first->SetPeer(second);
    second->SetPeer(first);
    return form;
  }
};

// Changing a property, its default or its position in the metadata changes this text. Second shows
// Ratio and Wide although they were never set, because neither declares a default to compare with;
// Text declares an empty one and is left out. In First's Text the quote becomes #39, and the two
// UTF-8 bytes C3 A9 become the single character code #233.
constexpr std::string_view Golden = R"(object Form1: TTestForm
  Tag = 3
  object First: TAllKinds
    Level = 2
    Int = -70000
    Enum = -4143
    Small = 255
    Flag = True
    WordFlag = False
    Ratio = 1.500000000000000000
    Text = 'It'#39's caf'#233
    Wide = 'Wide text'
    Value = '12'
    Peer = Second
    OnEvent = ItemChanged
    Mode = 5
    Extra_ = 'extra'
  end
  object Second: TAllKinds
    Int = 7
    Ratio = 0.000000000000000000
    Wide = ''
    Peer = First
  end
end
)";

// Stored values in published order; Secret (not stored) and default-equal values are absent; the
// reference to Second is written before Second exists in the file.
TEST_F(StreamingTest, WritesTheGoldenText) {
  // Golden has bare LF, so it is converted before the comparison; the writer's output is compared
  // as it is.
  auto form = MakeForm();
  EXPECT_EQ(ComponentToText(form.get()), Crlf(Golden));
}

TEST_F(StreamingTest, TextAndBinaryRoundTripByteExactly) {
  auto form = MakeForm();
  const std::string text = ComponentToText(form.get());
  const std::vector<std::uint8_t> binary = ComponentToBinary(form.get());
  // The original is destroyed before anything is read, so the copies cannot lean on its components
  // to resolve Peer or OnEvent.
  form.reset();
  TakeJournal();

  std::unique_ptr<TComponent> fromText(ReadComponentFromText(text, nullptr));
  EXPECT_EQ(ComponentToText(fromText.get()), text);
  // The formats are checked crosswise: the form read from text must give the original binary, and
  // the one read from binary the original text. A value that just one of the formats loses would
  // show up here.
  EXPECT_EQ(ComponentToBinary(fromText.get()), binary);
  std::unique_ptr<TComponent> fromBinary(ReadComponentFromBinary(binary, nullptr));
  EXPECT_EQ(ComponentToBinary(fromBinary.get()), binary);
  EXPECT_EQ(ComponentToText(fromBinary.get()), text);
}

TEST_F(StreamingTest, ReadingRestoresValuesReferencesAndHandlers) {
  // Golden is passed without Crlf, so this also shows that the reader accepts lines that end in a
  // bare LF.
  std::unique_ptr<TComponent> root(ReadComponentFromText(Golden, nullptr));
  auto* form = dynamic_cast<TTestForm*>(root.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->GetName(), "Form1");
  EXPECT_EQ(form->GetTag(), 3);
  ASSERT_EQ(form->ComponentCount(), 2);
  auto* first = dynamic_cast<TAllKinds*>(form->FindComponent("First"));
  auto* second = dynamic_cast<TAllKinds*>(form->FindComponent("Second"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetOwner(), form);
  EXPECT_EQ(first->GetLevel(), 2);
  EXPECT_EQ(first->GetInt(), -70000);
  EXPECT_EQ(first->GetEnum(), 0xFFFFEFD1u);
  EXPECT_EQ(first->GetSmall(), 255);
  EXPECT_TRUE(first->GetFlag());
  EXPECT_EQ(first->GetWordFlag(), WordFalse);
  EXPECT_EQ(first->GetRatio(), 1.5);
  EXPECT_EQ(first->GetText(), "It's caf\xC3\xA9");
  EXPECT_EQ(first->GetWide(), u"Wide text");
  EXPECT_EQ(first->GetValue(), OleVariant(u"12")); // a string variant, not a number
  // Secret was never in the file, so the new component keeps its initial empty string.
  EXPECT_EQ(first->GetSecret(), u"");
  EXPECT_EQ(first->GetMode(), 5);
  EXPECT_EQ(first->ExtraText, "extra");
  EXPECT_EQ(first->GetPeer(), second);
  EXPECT_EQ(second->GetPeer(), first);
  EXPECT_EQ(second->GetWordFlag(), WordTrue); // defaults stay
  EXPECT_EQ(second->GetEnum(), static_cast<TOleEnum>(-4105));
  EXPECT_FALSE(second->GetOnEvent().Assigned());
  HRESULT hr = S_OK;
  first->GetOnEvent()(11, hr); // bound to the form that was read, through its method table
  EXPECT_EQ(form->LastValue, 11);
  EXPECT_EQ(hr, S_FALSE);
}

TEST_F(StreamingTest, LoadedRunsAfterAllReferencesInCreationOrder) {
  std::unique_ptr<TComponent> root(ReadComponentFromText(Golden, nullptr));
  // The root comes first, then its components in the order the file creates them. Loaded must wait
  // for the whole file, since First's Peer names a component declared after it.
  EXPECT_EQ(TakeJournal(), (Lines{"loaded Form1", "loaded First", "loaded Second"}));
  auto* first = static_cast<TAllKinds*>(root->FindComponent("First"));
  EXPECT_EQ(first->PeerNameInLoaded, "Second"); // the forward reference was in place
  // While Loaded runs, csReading is already cleared but csLoading is still set. Once the read call
  // returns, both are gone, as the two checks on ComponentState show.
  EXPECT_TRUE(first->StateInLoaded.Contains(csLoading));
  EXPECT_FALSE(first->StateInLoaded.Contains(csReading));
  EXPECT_TRUE(first->ComponentState().Empty());
  EXPECT_TRUE(root->ComponentState().Empty());
}

// Records the state flags its getter and DefineProperties entry see.
class TStateProbe : public TTestComponent {
public:
  using TTestComponent::TTestComponent;
  static const TClassInfo& ClassInfo() {
    // Probe declares no default, so the writer has to call the getter and write the value 1
    // whatever it is.
    static const TPropInfo props[] = {Prop<&TStateProbe::GetProbe, &TStateProbe::SetProbe>("Probe")};
    static const TClassInfo info{"TStateProbe", &TTestComponent::ClassInfo(), &CreateComponentOf<TStateProbe>,
                                 props};
    return info;
  }
  const TClassInfo& GetClassInfo() const override { return ClassInfo(); }
  // The getter logs to the journal although it is const, so the journal also shows how often the
  // writer asks for the value. The test below expects a single "get" entry; a second call while
  // writing would break it.
  std::int32_t GetProbe() const {
    Journal().push_back(std::string("get, writing ") + (ComponentState().Contains(csWriting) ? "yes" : "no"));
    return 1;
  }
  void SetProbe(std::int32_t) {
    TComponentState s = ComponentState();
    Journal().push_back(std::string("set, reading ") + (s.Contains(csReading) ? "yes" : "no") + ", loading " +
                        (s.Contains(csLoading) ? "yes" : "no"));
  }

protected:
  void DefineProperties(TFiler& Filer) override {
    // The read callback has to consume the value with ReadString, which also puts the "p" written
    // by the other callback into the journal. The final true makes the writer emit the entry
    // without a further condition. Both callbacks capture this, so they are valid only while the
    // probe lives.
    Filer.DefineProperty(
        "Probe_",
        [this](TReader& r) {
          Journal().push_back("define read " + r.ReadString() + ", reading " +
                              (ComponentState().Contains(csReading) ? "yes" : "no"));
        },
        [this](TWriter& w) {
          Journal().push_back(std::string("define write, writing ") +
                              (ComponentState().Contains(csWriting) ? "yes" : "no"));
          w.WriteString("p");
        },
        true);
  }
};

TEST_F(StreamingTest, StatesWhileWritingAndReading) {
  RegisterClass(TStateProbe::ClassInfo());
  TStateProbe probe(nullptr);
  probe.SetName("Probe1");
  TakeJournal();
  const std::string text = ComponentToText(&probe);
  EXPECT_EQ(TakeJournal(), (Lines{"get, writing yes", "define write, writing yes"}));
  EXPECT_TRUE(probe.ComponentState().Empty());
  EXPECT_EQ(text, Crlf("object Probe1: TStateProbe\n  Probe = 1\n  Probe_ = 'p'\nend\n"));

  // The target starts without a name and takes Probe1 from the file, which is why the journal
  // below says "loaded Probe1".
  TStateProbe target(nullptr);
  TakeJournal();
  EXPECT_EQ(ReadComponentFromText(text, &target), &target); // read into a given root
  // The order matters: published properties are set first, then the DefineProperties entries are
  // read, and Loaded comes last.
  EXPECT_EQ(TakeJournal(),
            (Lines{"set, reading yes, loading yes", "define read p, reading yes", "loaded Probe1"}));
  EXPECT_EQ(target.GetName(), "Probe1");
}

TEST_F(StreamingTest, InheritedObjectsUpdateTheComponentsTheRootAlreadyOwns) {
  TTestForm form(nullptr);
  auto* a = new TAllKinds(&form);
  a->SetName("A");
  a->SetInt(1);
  // "inherited" looks up a component the root already owns, so A stays the same object and its Int
  // goes from 1 to 2. "inline" creates B as a new component, which brings the count to 2.
  ReadComponentFromText("inherited Form1: TTestForm\n  inherited A: TAllKinds\n    Int = 2\n  end\n"
                        "  inline B: TAllKinds\n    Int = 3\n  end\nend\n",
                        &form);
  EXPECT_EQ(form.ComponentCount(), 2);
  EXPECT_EQ(form.FindComponent("A"), a);
  EXPECT_EQ(a->GetInt(), 2);
  EXPECT_EQ(static_cast<TAllKinds*>(form.FindComponent("B"))->GetInt(), 3);
  // The form now owns A and B but nothing called Missing, and "inherited" does not create what it
  // cannot find. The failed read must leave the count at 2.
  EXPECT_THROW(
      ReadComponentFromText("object Form1: TTestForm\n  inherited Missing: TAllKinds\n  end\nend\n", &form),
      EReadError);
  EXPECT_EQ(form.ComponentCount(), 2);
}

TEST_F(StreamingTest, ReferencesIntoAnotherRootAreQualified) {
  TTestComponent other(nullptr);
  other.SetName("DataModule1");
  auto* shared = new TAllKinds(&other);
  shared->SetName("Shared");
  // Shared belongs to another root, so the reader can find it by the qualified name
  // DataModule1.Shared only while that root is registered. The name must be set for this to work.
  AddGlobalRoot(&other);

  TTestForm form(nullptr);
  form.SetName("Form1");
  auto* user = new TAllKinds(&form);
  user->SetName("User");
  user->SetPeer(shared);
  user->SetOnEvent([](std::int32_t, HRESULT&) {}); // not in the method table: left out
  const std::string text = ComponentToText(&form);
  EXPECT_EQ(text, Crlf("object Form1: TTestForm\n  object User: TAllKinds\n    Ratio = 0.000000000000000000\n"
                       "    Wide = ''\n    Peer = DataModule1.Shared\n  end\nend\n"));
  delete user;

  std::unique_ptr<TComponent> read(ReadComponentFromText(text, nullptr));
  EXPECT_EQ(static_cast<TAllKinds*>(read->FindComponent("User"))->GetPeer(), shared);
  // Undone while `other` is still alive, because it is a local object and the registration was
  // made with its address.
  RemoveGlobalRoot(&other);
}

TEST_F(StreamingTest, AReferenceToAnUnnamedComponentCannotBeWritten) {
  TTestForm form(nullptr);
  auto* a = new TAllKinds(&form);
  a->SetName("A");
  // The peer is owned by the form but has no name, so there is nothing the Peer line could refer
  // to.
  a->SetPeer(new TAllKinds(&form));
  EXPECT_THROW(ComponentToText(&form), EWriteError);
  // The writing flag must be cleared even when writing ends in an exception.
  EXPECT_TRUE(a->ComponentState().Empty());
}

struct BadFile {
  // Case becomes part of the test's name, so googletest needs it to be unique and made of letters,
  // digits or underscores. Message is compared as a whole, including the line number.
  const char* Case;
  const char* Text;
  std::string Message;
};

// Deriving from StreamingTest brings in the fixture's SetUp, which registers the classes the bad
// files name.
class ReaderErrorTest : public StreamingTest, public ::testing::WithParamInterface<BadFile> {};

// Every failure names the line, raises its own class, and leaves no component of the read alive.
TEST_P(ReaderErrorTest, RaisesNamingTheLineAndLeavesNothingBehind) {
  const BadFile& bad = GetParam();
  for (bool givenRoot : {false, true}) {
    SCOPED_TRACE(givenRoot ? "into a given root" : "root created by the reader");
    TTestForm root(nullptr);
    TComponent* into = givenRoot ? &root : nullptr;
    // Counted after `root` is built, so the baseline includes it in both passes. When the reader
    // creates its own root, that one has to be gone as well for the count to match.
    const int live = LiveCount();
    try {
      ReadComponentFromText(bad.Text, into);
      ADD_FAILURE() << "read succeeded";
    } catch (const EClassNotFound& e) {
      EXPECT_EQ(e.Message(), bad.Message);
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), bad.Message);
    }
    EXPECT_EQ(LiveCount(), live);
    EXPECT_EQ(root.ComponentCount(), 0);
    EXPECT_TRUE(root.ComponentState().Empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReaderErrorTest,
    ::testing::Values(
        BadFile{"UnknownProperty",
                "object Form1: TTestForm\n  object A: TAllKinds\n    Int = 1\n    Bogus = 2\n  end\nend\n",
                "Error reading A.Bogus: Property Bogus does not exist (line 4)"},
        BadFile{
            "UnknownClass",
            "object Form1: TTestForm\n  object A: TAllKinds\n  end\n  object B: TNoSuchClass\n  end\nend\n",
            "Class TNoSuchClass not found (line 4)"},
        BadFile{"WrongKind", "object Form1: TTestForm\n  object A: TAllKinds\n    Int = 'x'\n  end\nend\n",
                "Error reading A.Int: Invalid property value (line 3)"},
        BadFile{"OutOfRange", "object Form1: TTestForm\n  object A: TAllKinds\n    Small = 256\n  end\nend\n",
                "Error reading A.Small: Invalid property value (line 3)"},
        BadFile{"UnknownHandler",
                "object Form1: TTestForm\n  object A: TAllKinds\n    OnEvent = Nowhere\n  end\nend\n",
                "Error reading A.OnEvent: Method Nowhere not found in Form1 (line 3)"},
        BadFile{"UnresolvedReference",
                "object Form1: TTestForm\n  object A: TAllKinds\n    Peer = Ghost\n  end\nend\n",
                "Error reading A.Peer: Unresolved reference to Ghost (line 3)"},
        BadFile{"ReferenceOfWrongClass",
                "object Form1: TTestForm\n  object A: TAllKinds\n    Peer = B\n  end\n"
                "  object B: TTestComponent\n  end\nend\n",
                "Error reading A.Peer: Invalid property value for Peer: the component is not a TAllKinds "
                "(line 3)"},
        BadFile{"DuplicateName",
                "object Form1: TTestForm\n  object A: TAllKinds\n  end\n  object a: TAllKinds\n  end\nend\n",
                "Error reading Form1: A component named a already exists (line 4)"},
        BadFile{"AbstractClass", "object Form1: TTestForm\n  object A: TAbstractThing\n  end\nend\n",
                "Error reading Form1: Cannot create an instance of abstract class TAbstractThing (line 2)"}),
    [](const ::testing::TestParamInfo<BadFile>& p) { return std::string(p.param.Case); });

TEST_F(StreamingTest, BinaryErrorsHaveNoLine) {
  TTestForm form(nullptr);
  form.SetName("Form1");
  new TAllKinds(&form);
  const TFormObject tree = WriteComponent(&form);
  TFormObject bad = tree;
  // No component could write a property it lacks, so the bad entry is added to the object tree,
  // between building the tree and encoding it. Children[0] is the form's one TAllKinds.
  bad.Children[0].Properties.push_back(TFormProperty{"Bogus", TFormValue::MakeInteger(1), 0});
  const std::string bytes = WriteFormBinary(bad);
  try {
    // The span only views the characters in `bytes`, so that string has to stay alive until the
    // read returns.
    ReadComponentFromBinary(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                            nullptr);
    FAIL();
  } catch (const EReadError& e) {
    // The child was never named, so the message starts at the property, without the "A." prefix
    // seen in the text cases.
    EXPECT_EQ(e.Message(), "Error reading Bogus: Property Bogus does not exist");
  }
}

TEST_F(StreamingTest, AMalformedFileRaisesTheParserError) {
  // Tag has no value, so the text is not a well-formed file and the parser's exception is expected
  // instead of EReadError.
  EXPECT_THROW(ReadComponentFromText("object Form1: TTestForm\n  Tag = \nend\n", nullptr), EParserError);
}

} // namespace
} // namespace officecomp::test
