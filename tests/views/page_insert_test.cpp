// Inserting files and form fields at the caret, and radio groups.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <regex>
#include <string>
#include <tuple>

#include "elements/form_fields.h"
#include "elements/placeholder_elements.h"
#include "engine/run_table.h"
#include "tests/support/test_files.h"
#include "tests/views/page_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/pstring.h"


namespace {

struct PageInsertTest : PageFixture {
    void SetUp() override {
        PageFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        frame.SetLastAction(nullptr, nullptr);
        PageFixture::TearDown();
    }
    // A file of the temporary folder, as a length-prefixed path.
    std::string File(const std::string& name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromStdString(name));
        WriteTestFile(path, bytes);
        return path.toStdString();
    }
    ResultCode InsertFile(const std::string& path, std::uint32_t command = 0) {
        Str255 p;
        PStringAssignC(p, path.c_str());
        return view.InsertFileAt(p, command, nullptr, nullptr);
    }
    // The kinds of the page's elements in text order.
    std::string Kinds() {
        std::string out;
        const cRunTable& runs = Engine().Runs();
        for (std::int32_t i = 0; i < runs.Count(); ++i)
            if (const cRunObject* object = runs.ObjectAt(i); !object->IsStyle()) {
                const FourCC k = object->GetKind();
                out += std::string{char(k >> 24), char(k >> 16), char(k >> 8), char(k)} + " ";
            }
        return out;
    }
    std::vector<cCheckElement*> Checks() {
        std::vector<cCheckElement*> out;
        const cRunTable& runs = Engine().Runs();
        for (std::int32_t i = 0; i < runs.Count(); ++i)
            if (auto* check = dynamic_cast<cCheckElement*>(runs.ObjectAt(i))) out.push_back(check);
        return out;
    }

    QTemporaryDir dir;
};

TEST_F(PageInsertTest, ATextFileGoesInAsPlainTextWithLineBreaksAndNoControlBytes) {
    const struct {
        QByteArray bytes;
        std::string text;
    } cases[] = {
        {QByteArray("a\r\nb\rc\nd"), "a\rb\rc\rd"},
        {QByteArray("x\r\n\r\ny"), "x\r\ry"},
        {QByteArray("tab\there", 8), "tab\there"},
        {QByteArray("n\0u\x18l\x1b\x01!\x7f", 9), "nul!\x7f"},
        {QByteArray("end\r"), "end\r"},
        {QByteArray("<p>Not <b>parsed</b></p>"), "<p>Not <b>parsed</b></p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Load("<p>[]</p>");
        Caret(1);
        // An ".htm" file too is text here, never read as a page.
        ASSERT_EQ(InsertFile(File(c.text == cases[5].text ? "piece.htm" : "notes.txt", c.bytes)), kNoErr);
        EXPECT_EQ(EngineString(Engine()), "[" + c.text + "]");
        // The engine stays whole: its lines break and it writes.
        EXPECT_EQ(Engine().RecalcRange(0, -1), kNoErr);
        UndoCommand();
        EXPECT_EQ(EngineString(Engine()), "[]");
    }
}

TEST_F(PageInsertTest, AFileTheMemoryCannotHoldIsRefusedWholeAndNothingIsInserted) {
    const std::string path = File("big.txt", QByteArray(200 * 1024, 'x'));
    Load("<p>ab</p>");
    Caret(1);
    SetMemoryGauge([]() -> std::uint32_t { return 256 * 1024; });
    EXPECT_EQ(InsertFile(path), kMemFullErr);
    SetMemoryGauge(nullptr);
    EXPECT_EQ(EngineString(Engine()), "ab");
    EXPECT_EQ(frame.GetLastAction(), nullptr);
}

TEST_F(PageInsertTest, EachKindOfFileMakesItsElementAndFailuresInsertNothing) {
    const QByteArray gif = ReadTestFile(QString::fromLocal8Bit(qgetenv("QUILLET_TEST_DATA")) + "/images/transparent.gif");
    const QByteArray broken = ReadTestFile(QString::fromLocal8Bit(qgetenv("QUILLET_TEST_DATA")) + "/images/bad_signature.gif");
    const struct {
        std::string name;
        QByteArray bytes;
        std::uint32_t command;
        ResultCode result;
        std::string kinds;
    } cases[] = {
        {"logo.gif", gif, 25801, kNoErr, "imag "},
        {"logo.gif", gif, 25804, kNoErr, "plug "},  // a plug-in whatever the file
        {"broken.gif", broken, 25801, kImageDecodeErr, ""},
        {"code.js", "var a;", 25807, kNoErr, "jsrn "},
        {"Hello.class", "\xca\xfe", 25806, kNoErr, "java "},
        {"letter.doc", "x", 25804, kNoErr, "plug "},
        {"clip.mov", "x", 25805, kNoErr, "movi "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.command));
        Load("<p>ab</p>");
        Caret(1);
        EXPECT_EQ(InsertFile(File(c.name, c.bytes), c.command), c.result);
        EXPECT_EQ(Kinds(), c.kinds);
        EXPECT_EQ(frame.GetLastAction() != nullptr, c.result == kNoErr);
        frame.SetLastAction(nullptr, nullptr);
    }
    Load("<p>ab</p>");
    EXPECT_EQ(InsertFile(dir.filePath("missing.gif").toStdString(), 25801), kFileNotFoundErr);
    EXPECT_EQ(EngineString(Engine()), "ab");
}

TEST_F(PageInsertTest, FieldsGetFreshNamesAndAnExistingNameIsNumbered) {
    Load("<p>x<input type=checkbox name=checkbox></p>");
    Caret(1);
    for (std::uint32_t command : {25808u, 25808u, 25809u, 25810u}) {
        view.InsertFormField(command);
        UndoCommand();
        view.InsertFormField(command);  // Undo took back exactly one
    }
    std::vector<std::string> names;
    const cRunTable& runs = Engine().Runs();
    for (std::int32_t i = 0; i < runs.Count(); ++i) {
        const cRunObject* object = runs.ObjectAt(i);
        if (const auto* check = dynamic_cast<const cCheckElement*>(object))
            names.emplace_back(check->Name().Bytes(), check->Name().Length());
        else if (const auto* field = dynamic_cast<const cTextFieldElement*>(object))
            names.emplace_back(field->Name().Bytes(), field->Name().Length());
    }
    // The page's own box is named like the base, ignoring case: the first
    // new one takes a number past the page's element count (1), the next a
    // number past the count then.
    EXPECT_EQ(names, (std::vector<std::string>{"CheckBox2", "CheckBox3", "Radio", "Field", "checkbox"}));
}

TEST_F(PageInsertTest, ASourceViewInsertsTheFieldAsHtmlWithATickNumberedName) {
    gNextViewFlags = kSourceViewFlag;
    cTextView source;
    gNextViewFlags = 0;
    source.SetParentFrame(&frame);
    ASSERT_EQ(source.Init(nullptr), kNoErr);
    source.InsertFormField(25810);
    const std::string text = EngineString(*source.Engine());
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(<INPUT TYPE="TEXT" NAME="Field[0-9]+" SIZE="25">)"))) << text;
    frame.SetLastAction(nullptr, nullptr);
    // A file dropped there goes in through the engine: a picture as its tag
    // (an absolute URL: the view has no page file), a page as its text.
    const QByteArray gif = ReadTestFile(QString::fromLocal8Bit(qgetenv("QUILLET_TEST_DATA")) + "/images/transparent.gif");
    for (const auto& [name, bytes, wanted] : {std::tuple<std::string, QByteArray, std::string>{"logo.gif", gif, "<IMG SRC=\"file:///"},
                                              {"piece.htm", "<p>a</p>\n", "<p>a</p>\r"}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(source.Engine()->Replace(cTextRange(0, source.Engine()->Text().Length()), cInsertSpec()), kNoErr);
        Str255 path;
        PStringAssignC(path, File(name, bytes).c_str());
        const cTextRange at(0, 0);
        EXPECT_EQ(source.InsertFileAt(path, 0, source.Engine(), &at), kNoErr);
        EXPECT_EQ(EngineString(*source.Engine()).substr(0, wanted.size()), wanted);
    }
}

// A radio group is the radio buttons of one NAME in one form.
TEST_F(PageInsertTest, ASetRadioClearsOnlyTheOtherRadiosOfItsNameInItsForm) {
    const std::string page =
        "<p><input type=radio name=g checked>"                         // 0: the default form
        "<form action=a><input type=radio name=g checked>"             // 1
        "<input type=radio name=G checked>"                            // 2: the same NAME
        "<input type=checkbox name=g checked>"                         // 3: no radio
        "<input type=radio name=h checked></form>"                     // 4: another NAME
        "<form action=b><input type=radio name=g checked></form></p>";  // 5: another form
    const struct {
        std::size_t clicked;
        std::string checked;  // per element, 1 checked
    } cases[] = {
        {1, "110111"},
        {2, "101111"},
        {5, "111111"},
        {0, "111111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        Load(page);
        const std::vector<cCheckElement*> checks = Checks();
        ASSERT_EQ(checks.size(), 6u);
        view.ClearOtherRadios(checks[c.clicked]);
        std::string checked;
        for (const cCheckElement* check : checks) checked += check->IsChecked() ? '1' : '0';
        EXPECT_EQ(checked, c.checked);
    }
}

TEST_F(PageInsertTest, TheFormAtTheCaretIsTheNearestMarkerBefore) {
    Load("<p>before</p><form action=a><p>in a</p><table><tr><td>cell</td></tr></table></form>"
         "<form action=b><p>in b</p></form>");
    std::vector<cEmbeddedElement*> forms;
    const cRunTable& runs = Engine().Runs();
    for (std::int32_t i = 0; i < runs.Count(); ++i)
        if (runs.ObjectAt(i)->GetKind() == kFormMarkKind) forms.push_back(static_cast<cEmbeddedElement*>(runs.ObjectAt(i)));
    ASSERT_EQ(forms.size(), 2u);
    Caret(At("before"));
    // Before every marker a field belongs to the view's default form.
    cEmbeddedElement* before = view.FindFormAtCaret();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->GetKind(), kFormMarkKind);
    EXPECT_NE(before, forms[0]);
    EXPECT_NE(before, forms[1]);
    Caret(At("in a"));
    EXPECT_EQ(view.FindFormAtCaret(), forms[0]);
    Caret(At("in b", true));
    EXPECT_EQ(view.FindFormAtCaret(), forms[1]);
    // The page does not open with its FORM and no field was inserted: the
    // default form is not written.
    EXPECT_EQ(view.GetDefaultFormIfUsed(), nullptr);
}

}  // namespace
