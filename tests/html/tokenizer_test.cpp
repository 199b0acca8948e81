/*
 * Runs cHtmlTokenizer over short texts and checks the tokens, positions and state it leaves.
 * NextToken takes only the name of a tag, so the caller has to pass the rest, with SkipTag or an
 * attribute holder, before asking for the next token. Tables of cases cover references, quotes,
 * comments, script ends and document starts. The last test sends cut-off and random texts through
 * the same calls and checks bounds and progress at each step.
 */
#include "html/tokenizer.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "holder_dump.h"
#include "html/entities.h"
#include "toolbox/memory.h"

namespace {

// The text in a heap block of exactly its size, without a NUL, so that
// AddressSanitizer reports any read past the end.
class ExactText {
  public:
    // An empty text still gets a block of one byte, but size() stays 0, so that byte is not part
    // of the text.
    explicit ExactText(const std::string& text)
        : mSize(text.size()), mBytes(new char[text.size() ? text.size() : 1]) {
        std::memcpy(mBytes.get(), text.data(), text.size());
    }
    const char* data() const { return mBytes.get(); }
    std::int32_t size() const { return static_cast<std::int32_t>(mSize); }

  private:
    std::size_t mSize;
    std::unique_ptr<char[]> mBytes;
};

class Tokenizer : public ::testing::Test {
  protected:
    // The cases below decode named references, so the entity table has to be loaded first.
    void SetUp() override { LoadEntityTable(); }
};

// A compact description of every token up to the end; tags are skipped
// whole after their token, as the reader does.
std::string Describe(const std::string& html) {
    ExactText text(html);
    cHtmlTokenizer t(text.data(), text.size());
    // The notation: "$" is the end, "_" white space, "<2>" a start tag with its id, "</2>" an end
    // tag and "{...}" a comment's text; other characters stand for themselves. "<b>x</b>" becomes
    // "<2> x </2> $".
    std::string out;
    // The guard stops a tokenizer that makes no progress. The result then lacks its "$" and the
    // comparison fails.
    for (int guard = 0; guard < 10000; ++guard) {
        const std::int32_t r = t.NextToken();
        if (!out.empty()) out += ' ';
        if (r == kTokenEnd) {
            out += "$";
            break;
        }
        if (r == kTokenChar) {
            out += static_cast<char>(t.CurrentChar());
        } else if (r == kTokenSpace) {
            out += '_';
        } else if (t.Category() == kCatComment) {
            // Comments and unknown tags both come as kTokenUnknown; only the category tells them
            // apart.
            out += "{" + std::string(t.CommentText(), t.CommentTextLength()) + "}";
            t.SkipTag();
        } else {
            out += (t.IsEndTag() ? "</" : "<") + std::to_string(r) + ">";
            t.SkipTag();
        }
    }
    return out;
}

TEST_F(Tokenizer, TagsTakeOnlyTheirNameAndLeaveTheRest) {
    ExactText text("<P><  /p >");
    cHtmlTokenizer t(text.data(), text.size());
    EXPECT_EQ(t.NextToken(), kTagP);
    EXPECT_EQ(t.Category(), kCatBlock);
    EXPECT_FALSE(t.IsEndTag());
    // The position is just behind the name, so the tag text is "<P" with length 2; for the end tag
    // below it is "</p" with length 3.
    EXPECT_EQ(t.Position(), text.data() + 2);
    EXPECT_EQ(t.TagTextLength(), 2);
    EXPECT_EQ(t.TagNameStart(), text.data() + 1);
    t.SkipTag();
    EXPECT_EQ(t.NextToken(), kTokenChar); // "<" followed by a blank
    EXPECT_EQ(t.CurrentChar(), '<');

    ExactText end("</p >x");
    cHtmlTokenizer e(end.data(), end.size());
    EXPECT_EQ(e.NextToken(), kTagP);
    EXPECT_TRUE(e.IsEndTag());
    EXPECT_EQ(e.TagTextLength(), 3);
    e.SkipTag();
    EXPECT_EQ(e.NextToken(), kTokenChar);
    EXPECT_EQ(e.CurrentChar(), 'x');
}

TEST_F(Tokenizer, TokenStreams) {
    // A reference that is not decoded comes back character by character. "&amp" works without its
    // semicolon, but "&AMP;" stays text because the case counts, and so do "&#31;" and "&#321;".
    // "&#8217;" does decode, to the single byte 0x92.
    struct Case {
        const char* html;
        const char* tokens;
    } cases[] = {
        {"a b", "a _ b $"},
        {"<b>x</b>", "<2> x </2> $"},
        {"< p", "< _ p $"},
        {"<1>", "< 1 > $"},
        {"&lt;b&gt;", "< b > $"},
        {"&amp x", "& _ x $"},
        {"& b", "& _ b $"},
        {"&AMP;", "& A M P ; $"},
        {"&#8217;", "\x92 $"},
        {"&#321;", "& # 3 2 1 ; $"},
        {"&#31;", "& # 3 1 ; $"},
        {"&mu;m", "& m u ; m $"},
        {"&mdash;", "\x97 $"},
        {"<?xml version='1.0'?>x", "<0> x $"},
        {"<foo>", "<0> $"},
        {"</foo>", "</0> $"},
        {"<>", "<0> $"},
        {"<!DOCTYPE html>x", "{DOCTYPE html} x $"},
        {"<!-- a > b -->c", "{ a > b } c $"},
        {"<IMG SRC=\"a>b\">z", "<13> z $"},
        {"<SPAN title=\"a>b\">z", "<0> z $"},
        {"<a href=x\"y>z", "<1> z $"},
        {"<a title='x\"y>z'>q", "<1> q $"},
        {"<a title=\"open>x", "<1> $"},
        {"x</HTML>after", "x $"},
        {"<html>", "<73> $"},
        {"<b", "<2> $"},
        {"<", "< $"},
        {"&", "& $"},
        {"&#", "& # $"},
        {"<!--", "{} $"},
        {"", "$"},
    };
    // Since Describe skips each tag whole, the cases also show where tags end. A ">" inside a
    // quoted value does not end the tag, a quote in the middle of an unquoted value opens nothing,
    // and a quote left open takes the rest of the text. "</HTML>" gives the end token even with
    // text behind it.
    for (const auto& c : cases)
        EXPECT_EQ(Describe(c.html), c.tokens) << c.html;
}

TEST_F(Tokenizer, CommentBounds) {
    // Without a closing "-->" a dashed comment ends at the first ">", or at the end of the text if
    // there is none. In "<!--a--b-->" the inner dashes are text: the comment is "a--b", bytes 4 to
    // 7, and the position is left on the ">" at 10. A single dash, as in "<!-x->", does not make a
    // dashed comment and stays in the text.
    struct Case {
        const char* html;
        const char* text;
        bool dashed;
        std::int32_t endOffset; // where the position is left: on the ">" or the end
    } cases[] = {
        {"<!--abc-->", "abc", true, 9}, {"<!---->", "", true, 6},
        {"<!-->", "", true, 4},         {"<!--a--b-->", "a--b", true, 10},
        {"<!--a>b-->", "a>b", true, 9}, {"<!--ab>", "ab", true, 6},
        {"<!--abc", "abc", true, 7},    {"<!DOCTYPE x>", "DOCTYPE x", false, 11},
        {"<!>", "", false, 2},          {"<!x", "x", false, 3},
        {"<!", "", false, 2},           {"<!-x->", "-x-", false, 5},
        // An internal subset holds declarations of its own; without its
        // "]>" the first ">" ends the declaration.
        {"<!DOCTYPE x [<!ENTITY a \"b\">]>", "DOCTYPE x [<!ENTITY a \"b\">]", false, 29},
        {"<!DOCTYPE x [ <!ENTITY a> ] >", "DOCTYPE x [ <!ENTITY a> ] ", false, 28},
        {"<!DOCTYPE x [<!ENTITY a>", "DOCTYPE x [<!ENTITY a", false, 23},
    };
    for (const auto& c : cases) {
        ExactText text(c.html);
        cHtmlTokenizer t(text.data(), text.size());
        ASSERT_EQ(t.NextToken(), kTokenUnknown) << c.html;
        EXPECT_EQ(t.Category(), kCatComment);
        EXPECT_EQ(t.TagTextLength(), 0);
        EXPECT_EQ(t.IsDashedComment(), c.dashed) << c.html;
        EXPECT_EQ(std::string(t.CommentText(), t.CommentTextLength()), c.text) << c.html;
        EXPECT_EQ(t.Position() - text.data(), c.endOffset) << c.html;
        // The position was left on the ">" or at the end, so one SkipTag must use up the text in
        // both cases.
        t.SkipTag();
        EXPECT_EQ(t.NextToken(), kTokenEnd) << c.html;
    }
}

TEST_F(Tokenizer, ScriptEnds) {
    struct Case {
        const char* html;
        std::int32_t found; // offset of the closing tag's "<", -1 for none
        std::int32_t after; // position afterwards
    } cases[] = {
        {"a<b>c</script>d", 5, 14},
        {"x</scripts>y</SCRIPT>", 12, 21},
        {"x< \t/ \nscript \r>y", 1, 16},
        {"if (a < b) f();</script >", 15, 25},
        {"x</scr", -1, 6},
        {"x</script", -1, 9},
        {"x</script id='>'>y", 1, 17},
        {"no end", -1, 6},
        {"", -1, 0},
    };
    for (const auto& c : cases) {
        ExactText text(c.html);
        cHtmlTokenizer t(text.data(), text.size());
        // The name matches in any case and with white space around the slash, but "</scripts>" is
        // passed over because its name goes on. In "a<b>c</script>d" the tag starts at 5 and its
        // ">" is at 13, so the position becomes 14. A closing tag cut off before its ">" counts as
        // none and leaves the position at the end.
        const char* end = t.FindScriptEnd();
        EXPECT_EQ(end ? end - text.data() : -1, c.found) << c.html;
        EXPECT_EQ(t.Position() - text.data(), c.after) << c.html;
    }
}

TEST_F(Tokenizer, DocumentStarts) {
    struct Case {
        const char* html;
        bool starts;
    } cases[] = {
        {"<HTML>", true},
        {"text first <head>", true},
        {"<!DOCTYPE html><!-- c --><body>", true},
        {"<foo title='<p>'><Body>", true},
        {"<p><html>", false},
        {"</b><html>", false},
        {"plain text", false},
        {"", false},
        {"<title>x</title><head>", false},
    };
    for (const auto& c : cases) {
        ExactText text(c.html);
        cHtmlTokenizer t(text.data(), text.size());
        // Text, comments and unknown tags may come before HTML, HEAD or BODY. Another known tag in
        // front, such as <p>, <title> or even </b>, makes the answer false.
        EXPECT_EQ(t.StartsDocument(), c.starts) << c.html;
        // The look-ahead must leave no trace: the position is back at the first byte and the token
        // result is not that of a tag met on the way.
        EXPECT_EQ(t.Position(), text.data()) << c.html;
        EXPECT_EQ(t.TokenResult(), -111);
    }
}

TEST_F(Tokenizer, NextTagPeekAndStateRestore) {
    ExactText text("  <!-- c --> <foo a='>'>\n<B>x");
    cHtmlTokenizer t(text.data(), text.size());
    std::int32_t category = 0;
    // Peeking passes the leading blanks and reports the comment, yet the position stays at the
    // start.
    EXPECT_EQ(t.PeekToken(&category), kTokenUnknown);
    EXPECT_EQ(category, kCatComment);
    EXPECT_EQ(t.Position(), text.data());
    // NextTag goes past the comment, the unknown tag with its quoted ">" and the line end, up to
    // the first known tag.
    EXPECT_EQ(t.NextTag(), kTagB);
    cHtmlTokenizer::State state;
    // Saved just behind the name of <B>. The state must bring back the token and category too, not
    // only the position, after the tokenizer has run to the end.
    t.SaveState(&state);
    t.SkipTag();
    EXPECT_EQ(t.NextToken(), kTokenChar);
    EXPECT_EQ(t.NextToken(), kTokenEnd);
    EXPECT_EQ(t.NextToken(), kTokenEnd); // stays at the end
    t.RestoreState(state);
    EXPECT_EQ(t.TokenResult(), kTagB);
    EXPECT_EQ(t.Category(), kCatTextLevel);
    // Un-reading: back to the token start reads the same tag again.
    t.SetPosition(t.TokenStart());
    EXPECT_EQ(t.NextToken(), kTagB);
}

TEST_F(Tokenizer, ANulEndsTheText) {
    const char bytes[] = {'a', 0, 'b', '<', 'p', '>'};
    cHtmlTokenizer t(bytes, sizeof bytes);
    // The size given is 6, but the NUL at offset 1 becomes the end, so "b<p>" behind it gives no
    // tokens.
    EXPECT_EQ(t.TextEnd(), bytes + 1);
    EXPECT_EQ(t.NextToken(), kTokenChar);
    EXPECT_EQ(t.NextToken(), kTokenEnd);
    EXPECT_EQ(t.Category(), 0);
    EXPECT_EQ(t.Position(), bytes + 1);
}

TEST_F(Tokenizer, FindTagEndUsesTheQuoteRules) {
    ExactText text("<SPAN title=\"a>b\" x>tail");
    cHtmlTokenizer t(text.data(), text.size());
    ASSERT_EQ(t.NextToken(), kTokenUnknown);
    const char* end = t.FindTagEnd(t.Position());
    // The ">" at 14 lies inside the quotes, so the tag ends at 19. The result points at the ">"
    // itself, not behind it.
    EXPECT_EQ(end - text.data(), 19);
    EXPECT_EQ(*end, '>');
    ExactText open("<a b=\"x>");
    cHtmlTokenizer u(open.data(), open.size());
    u.NextToken();
    // With the quote left open no ">" counts, and the result is the text's end, not null.
    EXPECT_EQ(u.FindTagEnd(u.Position()), u.TextEnd());
}

TEST_F(Tokenizer, NewCopyOfBytes) {
    char* copy = NewCopyOfBytes("abc", 3);
    ASSERT_NE(copy, nullptr);
    // The copy has exactly the bytes asked for, with no NUL added.
    EXPECT_EQ(SizedBlockSize(copy), 3u);
    EXPECT_EQ(std::memcmp(copy, "abc", 3), 0);
    FreeSizedBlock(copy);
    // When the allocation fails the copy is null, which callers have to expect.
    ScopedAllocationFailure fail(0);
    EXPECT_EQ(NewCopyOfBytes("abc", 3), nullptr);
}

// Random and cut-off texts in exact-size blocks: every call must make
// progress and stay inside the text (AddressSanitizer watches the reads).
TEST_F(Tokenizer, RandomAndTruncatedTextsStayInBounds) {
    // Markup characters are doubled to make tags, comments and references more frequent than an
    // even draw would.
    static const char kAlphabet[] =
        "<<>>!!--//&&##;;==''\"\" \n\tabpPtTdscriptScRIPTHTML0123456789x?";
    static const char kSample[] =
        "<!DOCTYPE html><HTML><HEAD><TITLE>t&amp;</TITLE><META CONTENT=\"text/html; "
        "charset=iso-8859-1\"></HEAD><BODY BGCOLOR=#FFFFFF><!-- c > d --><P ALIGN=center>x "
        "&#8217; &mdash; <A HREF='a>b' TARGET=_top>l</A><SCRIPT>if (a<b) x();</SCRIPT >"
        "<TABLE BORDER WIDTH=\"50%\"><TR><TD NOWRAP>c</TD></TR></TABLE></BODY></HTML>";
    // The seed is fixed, so a text that fails comes up again on the next run.
    std::mt19937 random(12345);
    std::vector<std::string> texts;
    // Takes each prefix of the sample, from the empty text to the whole, so that it is cut once at
    // every byte. The NUL of the literal is not counted.
    for (std::size_t n = 0; n <= sizeof kSample - 1; ++n)
        texts.emplace_back(kSample, n);
    for (int i = 0; i < 2000; ++i) {
        std::string s(random() % 64, ' ');
        // The modulus leaves out the NUL that closes the alphabet, as a NUL would end the text
        // early.
        for (char& c : s)
            c = kAlphabet[random() % (sizeof kAlphabet - 1)];
        texts.push_back(s);
    }
    for (const auto& s : texts) {
        ExactText text(s);
        cHtmlTokenizer t(text.data(), text.size());
        t.StartsDocument();
        int steps = 0;
        for (;;) {
            const char* before = t.Position();
            const std::int32_t r = t.NextToken();
            ASSERT_GE(t.Position(), text.data());
            ASSERT_LE(t.Position(), text.data() + text.size());
            if (r == kTokenEnd) {
                // The end token also comes at "</HTML>" with text behind it. Only a position at
                // the text's end stops the loop; otherwise the rest of that tag is skipped and
                // reading goes on.
                if (t.Position() >= t.TextEnd()) break;
                t.SkipTag(); // text after </HTML>
                continue;
            }
            if (r == kTokenUnknown && t.Category() == kCatComment) {
                ASSERT_GE(t.CommentTextLength(), 0);
                ASSERT_LE(t.CommentText() + t.CommentTextLength(), t.TextEnd());
            }
            if (r == kTagSCRIPT && !t.IsEndTag()) {
                // The start tag has to be passed first, because the search for the closing tag
                // begins at the current position.
                t.SkipTag();
                t.FindScriptEnd();
            } else if (r >= 0) {
                // Start tags go through their holder, over the tokenizer's
                // cursor, as the reader reads them.
                const char* tagEnd = t.FindTagEnd(t.Position());
                const char* name = t.TokenStart() + (t.IsEndTag() ? 2 : 1);
                std::unique_ptr<cTagAttrs> holder;
                if (r > 0 && !t.IsEndTag()) {
                    // The name is what lies between the "<" and the position, for example "P"
                    // after "<P" was read. The holder shares the tokenizer's cursor, so parsing
                    // the attributes moves the tokenizer itself.
                    holder = MakeHolderForTag(std::string(name, t.Position()), t.Cursor());
                }
                if (holder) {
                    EXPECT_EQ(holder->Parse(), kNoErr);
                    ReleaseHolderLeftovers(*holder);
                } else {
                    // End tags, unknown tags, comments and tags that get no holder are passed this
                    // way.
                    t.SkipTag();
                }
                // Holder and SkipTag must agree with FindTagEnd, which was asked before either
                // ran: both stop one byte behind the ">" it found. For a tag without an end this
                // check asks nothing of the position.
                ASSERT_TRUE(tagEnd == t.TextEnd() || t.Position() == tagEnd + 1);
            }
            ASSERT_TRUE(t.Position() > before || r == kTokenEnd) << s;
            // Every step counted here has moved on by at least a byte, so texts of a few hundred
            // bytes stay far below the bound.
            ASSERT_LT(++steps, 10000);
        }
    }
}

} // namespace
