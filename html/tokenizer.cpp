/*
 * Steps through HTML text with one shared read position, mCursor, which attribute holders move as
 * well. NextToken tries a tag at "<", then a character reference at "&", and otherwise takes one
 * byte. ScanTag keeps the last scan of ScanTagText, so a tag that was put back is not scanned
 * twice. After a tag or comment token the caller must pass the rest, through a holder or SkipTag,
 * before it asks for text again. The lookahead methods run the same NextToken between SaveState
 * and RestoreState.
 */
#include "html/tokenizer.h"

#include <cstring>

#include "html/entities.h"
#include "platform/text_codec.h"
#include "toolbox/ascii.h"
#include "toolbox/memory.h"

namespace {

// Narrower than the white space of NextToken, which takes any byte from 1 to 32. The 0 that stands
// for the end of the text is not a space, so loops over this test stop there.
constexpr bool IsScriptSpace(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// A negative length counts as 0, and a null buffer gives an empty text. With length 6 and a NUL as
// the third byte, the text ends after two bytes.
cHtmlTokenizer::cHtmlTokenizer(const char* buffer, std::int32_t length)
    : mBufferStart(buffer), mBufferLength(length < 0 ? 0 : length), mTokenStart(buffer) {
    mCursor.position = buffer;
    mCursor.end = buffer;
    if (buffer && mBufferLength > 0) {
        const void* nul = std::memchr(buffer, 0, static_cast<std::size_t>(mBufferLength));
        mCursor.end = nul ? static_cast<const char*>(nul) : buffer + mBufferLength;
    }
}

// A position outside the text is moved to its nearer end.
void cHtmlTokenizer::SetPosition(const char* position) {
    if (position < mBufferStart) position = mBufferStart;
    if (position > mCursor.end) position = mCursor.end;
    mCursor.position = position;
}

// mTagNameStart is the byte behind "<": one more passes "!", three pass "!--".
const char* cHtmlTokenizer::CommentText() const {
    if (!mTagNameStart) return nullptr;
    return mTagNameStart + (mDashedComment ? 3 : 1);
}

std::int32_t cHtmlTokenizer::NextToken() {
    mTokenStart = mCursor.position;
    const unsigned char c = mCursor.Peek();
    mCurrentChar = c;
    mReferenceCodePoint = -1;
    // When no tag starts here, "<" falls through and becomes an ordinary character below.
    if (c == '<' && ScanTag()) return mTokenResult;
    mCategory = kCatTextLevel;
    mEndTag = false;
    if (c == '&') {
        const unsigned char next = mCursor.PeekAt(1);
        // Only a letter or "#" can begin a reference, so the "&" in "a & b" is not looked up. If
        // decoding gives 0, the "&" is a plain character and the text behind it is read as usual.
        if (IsAsciiAlpha(next) || next == '#') {
            const char* text = mCursor.position + 1;
            std::int32_t consumed = 0;
            const std::int32_t decoded =
                DecodeEntity(text, static_cast<std::size_t>(mCursor.end - text), &consumed);
            if (decoded != 0) {
                mCursor.position = text + consumed;
                mCurrentChar = decoded;
                // The decoded value is a Windows-1252 byte, not a code point: 128, the euro sign,
                // has to become 8364 first.
                if (mUtf8References && decoded >= 128)
                    mReferenceCodePoint =
                        static_cast<std::int32_t>(platform::UnicodeFromCp1252(
                            static_cast<unsigned char>(decoded)));
                return mTokenResult = kTokenChar;
            }
        }
    }
    if (c > 32) {
        ++mCursor.position;
        return mTokenResult = kTokenChar;
    }
    if (c != 0) {
        ++mCursor.position;
        return mTokenResult = kTokenSpace;
    }
    // The position does not move at the end, so further calls give the end token again.
    mCategory = 0;
    return mTokenResult = kTokenEnd;
}

// The classes must agree with the tests in NextToken; a change to one needs the same change in the
// other.
const std::uint8_t cHtmlTokenizer::kRunClass[256] = {
    // NUL, then the control bytes and the blank: white space.
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // "!" to "?", with "&" (38) and "<" (60) ending a run.
    2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2,
    // "@" to 255.
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

// A kept scan is used only for the same "<" and the same text end. It includes the masking of
// unmodelled tags, which is why SetUnmodelledTags drops it. A failed scan is not kept.
bool cHtmlTokenizer::ScanTag() {
    const char* const lt = mCursor.position;
    const char* const end = mCursor.end;
    if (mLastTag.start == lt && mLastTag.textEnd == end) {
        mCursor.position = mLastTag.position;
        mTagNameStart = mLastTag.tagNameStart;
        mCommentTextLength = mLastTag.commentTextLength;
        mTokenResult = mLastTag.tokenResult;
        mCategory = mLastTag.category;
        mTagTextLength = mLastTag.tagTextLength;
        mMaskedTag = mLastTag.maskedTag;
        mEndTag = mLastTag.endTag;
        mDashedComment = mLastTag.dashedComment;
        return true;
    }
    if (!ScanTagText()) return false;
    // The values are matched to ScannedTag by order. A new field needs its place here and in the
    // restoring code above.
    mLastTag = ScannedTag{lt,           end,         mCursor.position, mTagNameStart,
                          mCommentTextLength, mTokenResult, mCategory, mTagTextLength,
                          mMaskedTag,   mEndTag,     mDashedComment};
    return true;
}

// Reads a comment or declaration up to its ">", or a tag up to the end of its name. It returns
// false without moving the position when neither starts here.
bool cHtmlTokenizer::ScanTagText() {
    const char* const lt = mCursor.position;
    const char* const end = mCursor.end;
    const auto at = [end](const char* p) -> unsigned char {
        return p < end ? static_cast<unsigned char>(*p) : 0;
    };
    mTagNameStart = lt + 1;
    mMaskedTag = 0;
    if (at(lt + 1) == '!') {
        mDashedComment = at(lt + 2) == '-' && at(lt + 3) == '-';
        const char* close = nullptr;
        bool closingDashes = false;
        if (mDashedComment) {
            // Starting at the fifth byte lets the opening dashes serve as closing ones, so "<!-->"
            // is a complete, empty comment.
            for (const char* q = lt + 4; q < end; ++q) {
                if (*q == '>' && q[-1] == '-' && q[-2] == '-') {
                    close = q;
                    closingDashes = true;
                    break;
                }
            }
        }
        // A comment without "-->" ends at its first ">" instead of taking in the rest of the page.
        if (!close) {
            close = static_cast<const char*>(
                std::memchr(lt + 1, '>', static_cast<std::size_t>(end - (lt + 1))));
            // A declaration's internal subset ("[ <!ENTITY ...> ]") holds
            // declarations of its own: the declaration ends at the ">" after
            // the subset's "]", or it would leak its tail as text.
            const char* open = close && !mDashedComment
                                   ? static_cast<const char*>(std::memchr(
                                         lt + 2, '[', static_cast<std::size_t>(close - (lt + 2))))
                                   : nullptr;
            // Without a "[" before the first ">" the loop starts at the end and does nothing. If
            // no "]" followed by ">" is found, that first ">" stays the end.
            for (const char* q = open ? open + 1 : end; q < end; ++q) {
                if (*q != ']') continue;
                const char* r = q + 1;
                while (r < end && static_cast<unsigned char>(*r) <= 32)
                    ++r;
                if (r < end && *r == '>') {
                    close = r;
                    break;
                }
            }
        }
        // The position stays on the ">", not behind it, so SkipTag has something to pass.
        mCursor.position = close ? close : end;
        // For "<!-- x -->" the count from "!" to the ">" is 8; less the closing "--" and the
        // opening "!--" it is 3, for " x ". For "<!DOCTYPE html>" only the "!" is taken off, from
        // 13 to 12.
        std::int32_t length = static_cast<std::int32_t>(mCursor.position - mTagNameStart);
        if (closingDashes) length -= 2;
        if (mDashedComment && length >= 3) {
            length -= 3;
        } else if (length != 0) {
            length -= 1;
        }
        mCommentTextLength = length;
        mTagTextLength = 0;
        mEndTag = false;
        mCategory = kCatComment;
        mTokenResult = kTokenUnknown;
        return true;
    }
    const char* p = lt + 1;
    const bool endTag = at(p) == '/';
    if (endTag) ++p;
    const unsigned char first = at(p);
    // "<3" and "< b" are text, while "<>" and "</>" are tags with an empty name. A "!" can arrive
    // here only behind "</", as "<!" was handled above.
    if (!IsAsciiAlpha(first) && first != '!' && first != '?' && first != '>') return false;
    if (first == '!' || first == '?') ++p;
    const char* const name = p;
    while (IsAsciiAlnum(at(p)))
        ++p;
    mEndTag = endTag;
    mTagTextLength = static_cast<std::int32_t>(p - lt);
    std::int32_t category = 0;
    mTokenResult = LookupTag(name, static_cast<std::int32_t>(p - name), endTag, &category);
    mCategory = mTokenResult == kTokenEnd ? 0 : category;
    // The real id moves to mMaskedTag, and the tag then looks unrecognised to the parsers.
    for (std::int32_t i = 0; i < mUnmodelledCount; ++i) {
        if (mUnmodelled[i] == mTokenResult) {
            mMaskedTag = mTokenResult;
            mTokenResult = kTokenUnknown;
            mCategory = 0;
            break;
        }
    }
    mCursor.position = p;
    return true;
}

std::int32_t cHtmlTokenizer::NextTag() {
    for (;;) {
        const std::int32_t result = NextToken();
        if (result == kTokenSpace) continue;
        if (result == kTokenUnknown) {
            // The token covers only the beginning of the tag; without this its remaining text
            // would come back as characters.
            SkipTag();
            continue;
        }
        return result;
    }
}

std::int32_t cHtmlTokenizer::PeekToken(std::int32_t* category) {
    State saved;
    SaveState(&saved);
    std::int32_t result;
    do {
        result = NextToken();
    } while (result == kTokenSpace);
    // The category must be taken before RestoreState puts the old one back.
    if (category) *category = mCategory;
    RestoreState(saved);
    return result;
}

void cHtmlTokenizer::SkipTag() {
    SkipTagText(mCursor);
}

// Works on a cursor of its own, so the read position does not move. SkipTagText stops behind the
// ">", hence the step back by one.
const char* cHtmlTokenizer::FindTagEnd(const char* from) const {
    cTagCursor cursor{from, mCursor.end};
    if (from < mBufferStart || from > mCursor.end) return mCursor.end;
    return SkipTagText(cursor) ? cursor.position - 1 : mCursor.end;
}

// Accepts blanks around the slash and any case, as in "< / Script >".
const char* cHtmlTokenizer::FindScriptEnd() {
    const char* const end = mCursor.end;
    const auto at = [end](const char* p) -> unsigned char {
        return p < end ? static_cast<unsigned char>(*p) : 0;
    };
    const char* p = mCursor.position;
    while (p < end) {
        const auto* lt =
            static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!lt) break;
        const char* q = lt + 1;
        while (IsScriptSpace(at(q)))
            ++q;
        if (at(q) != '/') {
            // Only blanks lie between the "<" and q, so no other "<" is missed.
            p = q;
            continue;
        }
        ++q;
        while (IsScriptSpace(at(q)))
            ++q;
        static const char kScript[] = "script";
        bool match = true;
        for (int i = 0; i < 6 && match; ++i)
            match = ToAsciiLower(at(q + i)) == kScript[i];
        // The byte behind the name must end it: "</scripts>" does not match, nor does "</script"
        // at the very end of the text.
        if (match && (at(q + 6) == '>' || IsScriptSpace(at(q + 6)))) {
            mCursor.position = q + 6;
            SkipTag();
            return lt;
        }
        p = q;
    }
    mCursor.position = end;
    return nullptr;
}

// The end token also leaves the loop, and then the answer is false.
bool cHtmlTokenizer::StartsDocument() {
    State saved;
    SaveState(&saved);
    std::int32_t result;
    for (;;) {
        result = NextToken();
        if (result == kTokenChar || result == kTokenSpace) continue;
        if (result == kTokenUnknown) {
            SkipTag();
            continue;
        }
        break;
    }
    RestoreState(saved);
    return result == kTagHTML || result == kTagHEAD || result == kTagBODY;
}

void cHtmlTokenizer::SaveState(State* state) const {
    *state = State{mBufferStart, mBufferLength, mCursor.position, mTokenStart, mCurrentChar,
                   mTokenResult, mCategory,     mTagTextLength,   mEndTag};
}

// The end of the text is not part of the state, so a state fits only the tokenizer and text it was
// saved from.
void cHtmlTokenizer::RestoreState(const State& state) {
    mBufferStart = state.bufferStart;
    mBufferLength = state.bufferLength;
    mCursor.position = state.position;
    mTokenStart = state.tokenStart;
    mCurrentChar = state.currentChar;
    mTokenResult = state.tokenResult;
    mCategory = state.category;
    mTagTextLength = state.tagTextLength;
    mEndTag = state.endTag;
}

// A null result can also mean a negative count, or null bytes with a count above 0. A count of 0
// still asks for a block, and the caller owns it.
char* NewCopyOfBytes(const char* bytes, std::int32_t count) {
    if (count < 0 || (!bytes && count > 0)) return nullptr;
    auto* copy = static_cast<char*>(NewSizedBlock(static_cast<std::uint32_t>(count)));
    if (copy && count > 0) std::memcpy(copy, bytes, static_cast<std::size_t>(count));
    return copy;
}
