// cHtmlTokenizer cuts HTML text into tokens for the reader: start and end
// tags (tag ids with their category bits), comments and unrecognised tags,
// single characters with entities decoded, single white-space bytes, and the
// end of the text. It reads the text in place and never copies it. A tag
// token takes only "<", the optional "/" and the name: the attributes and
// the ">" are left for an attribute holder, which reads them through the
// tokenizer's cursor, or for SkipTag.
//
// The text ends at the end of the buffer or at its first NUL: the tokenizer
// never reads past either.
#pragma once
#include <cstdint>

#include "elements/tag_cursor.h"
#include "html/tag_vocabulary.h"

class cHtmlTokenizer {
  public:
    struct State {
        const char* bufferStart;
        std::int32_t bufferLength;
        const char* position;
        const char* tokenStart;
        std::int32_t currentChar;
        std::int32_t tokenResult;
        std::int32_t category;
        std::int32_t tagTextLength;
        bool endTag;
    };

    // `length` counts the bytes that may be read (a terminating NUL included
    // when there is one).
    cHtmlTokenizer(const char* buffer, std::int32_t length);
    virtual ~cHtmlTokenizer() = default;
    cHtmlTokenizer(const cHtmlTokenizer&) = delete;
    cHtmlTokenizer& operator=(const cHtmlTokenizer&) = delete;

    std::int32_t NextToken();
    // True when the last token was a char token read from a single byte:
    // the text after it may then be taken a run at a time (RunClass).
    bool AtPlainChar() const {
        return mTokenResult == kTokenChar && mCursor.position == mTokenStart + 1;
    }
    // How the text reads byte by byte: 2 for a byte that is a char token of
    // its own (above 32, neither "<" nor "&"), 1 for white space, 0 for the
    // bytes that end a run (NUL, "<", "&").
    static std::uint8_t RunClass(unsigned char c) { return kRunClass[c]; }
    // The next token that is neither white space nor a comment or
    // unrecognised tag (those are skipped whole).
    std::int32_t NextTag();
    // The next token that is not white space, without reading it.
    std::int32_t PeekToken(std::int32_t* category);
    // Passes the rest of the current tag, up to and including the first ">"
    // outside a quoted value; stops at the end of the text.
    void SkipTag();
    // After a SCRIPT start tag: the "<" of the closing script tag, with the
    // position behind that tag; null, at the end of the text, when none.
    const char* FindScriptEnd();
    // True when the first known tag, after text, comments and unrecognised
    // tags, is HTML, HEAD or BODY.
    bool StartsDocument();

    void SaveState(State* state) const;
    void RestoreState(const State& state);

    std::int32_t TokenResult() const { return mTokenResult; }
    std::int32_t CurrentChar() const { return mCurrentChar; }
    std::int32_t Category() const { return mCategory; }
    bool IsEndTag() const { return mEndTag; }
    const char* TokenStart() const { return mTokenStart; }
    const char* TagNameStart() const { return mTagNameStart; }
    std::int32_t TagTextLength() const { return mTagTextLength; }
    // The body of the last comment starts at CommentText(); its length
    // excludes the "<!" or "<!--" and a closing "--".
    const char* CommentText() const;
    std::int32_t CommentTextLength() const { return mCommentTextLength; }
    bool IsDashedComment() const { return mDashedComment; }
    const char* Position() const { return mCursor.position; }
    void SetPosition(const char* position);
    const char* BufferStart() const { return mBufferStart; }
    std::int32_t BufferLength() const { return mBufferLength; }
    // Where the text ends (the end of the buffer, or its first NUL).
    const char* TextEnd() const { return mCursor.end; }
    // The cursor that attribute holders read the current tag's attributes
    // through; it is the tokenizer's own read position.
    cTagCursor* Cursor() { return &mCursor; }

    // Tags whose elements the program does not build yet are reported as
    // unrecognised tags (id 0, category 0), so that every parser keeps them
    // as raw HTML; MaskedTag() then gives the real id (0 otherwise).
    void SetUnmodelledTags(const std::int32_t* ids, std::int32_t count) {
        mUnmodelled = ids;
        mUnmodelledCount = count;
        mLastTag.start = nullptr;
    }
    std::int32_t MaskedTag() const { return mMaskedTag; }

    // In a UTF-8 page a character reference names a Unicode character, not a
    // byte of the program's own charset: with this set, a reference to a
    // character from 128 up gives its code point here (after a char token;
    // -1 for any other token) so that the reader stores its UTF-8 bytes.
    void SetUtf8References(bool on) { mUtf8References = on; }
    std::int32_t ReferenceCodePoint() const { return mReferenceCodePoint; }

    std::int32_t CharsetCode() const { return mCharsetCode; }
    void SetCharsetCode(std::int32_t code) { mCharsetCode = code; }

    // The ">" that ends the tag whose text begins at `from` (behind its
    // name), by the same rule as SkipTag; TextEnd() when there is none.
    const char* FindTagEnd(const char* from) const;

  private:
    // False when no tag starts at the position (the "<" is then a character).
    bool ScanTag();
    bool ScanTagText();

    const char* mBufferStart;
    std::int32_t mBufferLength;
    cTagCursor mCursor;
    static const std::uint8_t kRunClass[256];
    const char* mTokenStart;
    const char* mTagNameStart = nullptr;
    std::int32_t mCommentTextLength = 0;
    std::int32_t mCurrentChar = -111;
    std::int32_t mTokenResult = -111;
    std::int32_t mCategory = -111;
    std::int32_t mTagTextLength = -111;
    bool mEndTag = false;
    bool mDashedComment = false;
    std::int32_t mCharsetCode = -1;
    const std::int32_t* mUnmodelled = nullptr;
    std::int32_t mUnmodelledCount = 0;
    std::int32_t mMaskedTag = 0;
    bool mUtf8References = false;
    std::int32_t mReferenceCodePoint = -1;
    // The last tag scanned: the parsers often look at a tag, put it back and
    // read it again at once.
    struct ScannedTag {
        const char* start = nullptr;  // its "<"; null when none is kept
        const char* textEnd = nullptr;
        const char* position = nullptr;
        const char* tagNameStart = nullptr;
        std::int32_t commentTextLength = 0;
        std::int32_t tokenResult = 0;
        std::int32_t category = 0;
        std::int32_t tagTextLength = 0;
        std::int32_t maskedTag = 0;
        bool endTag = false;
        bool dashedComment = false;
    } mLastTag;
};

// A new size-prefixed block holding a copy of the bytes; null when memory
// runs out.
char* NewCopyOfBytes(const char* bytes, std::int32_t count);
