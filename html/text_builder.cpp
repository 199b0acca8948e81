/*
 * Builds the styled text of one engine while a page is read. cTextBuilder gathers characters in a
 * buffer and tracks style, fonts, alignment, link, blocks and form; its cTextStoreWriter appends
 * bytes, runs, blocks and elements to the engine. Characters waiting in the buffer belong to the
 * style set before them, so style changes, block ends and inserted elements flush first. Text
 * bytes and run lengths have to agree, which is why the writer takes bytes out again when their
 * run cannot be added. Finish comes last and removes a closing mark that has no place at the end
 * of the text.
 */
#include "elements/image_element.h"
#include "elements/picture_cache.h"
#include "html/text_builder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "elements/placeholder_elements.h"
#include "elements/rule_element.h"
#include "elements/tag_holders.h"
#include "html/map_link.h"
#include "html/tag_vocabulary.h"
#include "html/tokenizer.h"
#include "toolbox/memory.h"
#include "toolbox/text_compare.h"

// Gives 0 for tags without a style of their own, such as A and FONT, which callers take as no bit
// to change. CITE and DFN share one bit, so the end tag of either ends both.
std::uint32_t StyleBitForTag(std::int32_t tag) {
    switch (tag) {
    case kTagKBD: return kStyleKbd;
    case kTagSAMP: return kStyleSamp;
    case kTagVAR: return kStyleVar;
    case kTagB: return kStyleB;
    case kTagI: return kStyleI;
    case kTagU: return kStyleU;
    case kTagS: return kStyleStrike;
    case kTagTT: return kStyleTt;
    case kTagEM: return kStyleEm;
    case kTagSTRONG: return kStyleStrong;
    case kTagCITE:
    case kTagDFN: return kStyleCite;
    case kTagCODE: return kStyleCode;
    case kTagSUP: return kStyleSup;
    case kTagSUB: return kStyleSub;
    case kTagSCRIPT: return kStyleScript;
    default: return 0;
    }
}

bool IsListItemContext(std::int32_t tag) { return tag == kTagLI || tag == kTagDD || tag == kTagDT; }

bool cAnchorLinkSource::GetLinkTarget(std::int32_t* code, const unsigned char** name,
                                      std::int32_t* length) const {
    // On false the outputs are left as they were. On true the name points into the attribute's own
    // text, so it lasts no longer than the holder.
    if (!attrs_.target.IsGiven()) return false;
    *code = ParseTargetName(attrs_.target.text, attrs_.target.length);
    *name = reinterpret_cast<const unsigned char*>(attrs_.target.text);
    *length = attrs_.target.length;
    return true;
}

cAttrList* cAnchorLinkSource::DetachExtraAttrs() { return attrs_.DetachExtraAttrs(); }

namespace {
// Null is returned both for no list and for a failure, so callers must check the result and not
// the pointer. The copy belongs to the caller.
cAttrList* CopyAttrs(const cAttrList* list, ResultCode* result) {
    *result = kNoErr;
    if (!list) return nullptr;
    if (!AllocationAllowed()) {
        *result = kMemFullErr;
        return nullptr;
    }
    auto* copy = new (std::nothrow) cAttrList;
    if (!copy || list->CopyFrom(*copy) != kNoErr) {
        delete copy;
        *result = kMemFullErr;
        return nullptr;
    }
    return copy;
}

template <class T> T* NewElement(cFlowEngine* owner) {
    if (!AllocationAllowed()) return nullptr;
    return new (std::nothrow) T(owner);
}
} // namespace

// ---------------------------------------------------------------- writer

namespace {
// Storage grows in large steps while a page is loaded (the run table would
// otherwise grow by exactly what each insertion needs).
void ReserveBulk(cDynArray& array, std::int32_t needed, std::int32_t step) {
    // With a step of 0x6000 (24576) and 60000 bytes in use, half the count is larger, so room for
    // 30000 more is asked for. A single need greater than both is met in full.
    if (array.Capacity() - array.Count() >= needed) return;
    const std::int32_t grow = std::max(step, array.Count() / 2);
    // Refused, the array only grows in smaller steps.
    static_cast<void>(array.SetCapacity(array.Count() + std::max(grow, needed)));
}
} // namespace

cTextStoreWriter::cTextStoreWriter(cFlowEngine& engine)
    : engine_(engine), blocks_(engine.Tree()) {}

cTextStoreWriter::~cTextStoreWriter() = default;

ResultCode cTextStoreWriter::SetStyle(std::uint32_t bits, const cRgbColor& color, std::int8_t size,
                                      std::int8_t face, const cLinkRef* link, cAttrList* extras) {
    // The open run carries the old style, so the next AppendText has to choose a run again.
    runOpen_ = 0;
    style_.SetStyleBits(bits);
    style_.SetColor(color);
    style_.SetSize(size);
    style_.SetFace(face);
    // Each style change inside a link sets the same link again: only a new
    // one is copied (an allocation and a hash of its URL).
    const cLinkRef* current = style_.GetLink();
    const bool same = link && link->URL() && current && current->Equals(*link);
    const ResultCode r = same ? kNoErr : style_.SetLink(link);
    style_.SetExtraAttrs(extras);
    return r;
}

void cTextStoreWriter::SetFace(std::int8_t face) {
    runOpen_ = 0;
    face_ = face;
    style_.SetFace(face);
}

// Adds the bytes first and then accounts for them in the runs, by one of three ways: the run still
// open grows, a pooled style is compared with the last run and appended if it differs, or, when
// the runs do not reach the end of the text, a general insertion is made. If the runs fail, the
// bytes are taken out again.
ResultCode cTextStoreWriter::AppendText(const char* bytes, std::int32_t count) {
    if (count <= 0) return kNoErr;
    cTextBuffer& text = engine_.Text();
    const std::uint32_t at = text.Length();
    ReserveBulk(text, count + 2, 0x6000);
    ReserveBulk(engine_.Runs(), 4, 24);
    cDataRef ref;
    ref.SetBuffer(bytes, count);
    if (text.ReplaceBytes(at, 0, ref) != kNoErr) return kMemFullErr;
    cRunTable& runs = engine_.Runs();
    const std::int32_t last = runs.Count() - 1;
    // The text only grows at its end while a page is read: no search for
    // the run at the offset, and pooled styles compare by address.
    if (runOpen_ && last >= 0 && runs.ObjectAt(last) == lastRun_) {
        runs.AddToEntry(last, count);
    } else if (runs.TextLength() == at) {
        runOpen_ = 0;
        // Equal styles come back as the same pooled object, which is why comparing addresses is
        // enough below. The call also gives a reference, released when the last run already holds
        // that style.
        cTextStyle* pooled = GetStylePool()->InternCopy(style_);
        ResultCode r = pooled ? kNoErr : kMemFullErr;
        if (pooled && last >= 0 && runs.ObjectAt(last) == pooled) {
            // The last run holds the same style: it only grows.
            pooled->Release();
            runs.AddToEntry(last, count);
        } else if (pooled) {
            // The position given is the end of the new run: 20 bytes added at offset 100 give 120.
            r = runs.AppendStyle(at + static_cast<std::uint32_t>(count), pooled);
        }
        if (r != kNoErr) {
            // Removing bytes needs no memory.
            static_cast<void>(text.ReplaceBytes(at, static_cast<std::uint32_t>(count), cDataRef{}));
            return kMemFullErr;
        }
        runOpen_ = 1;
        // Remembered so that the next append in the same style can skip the pool altogether.
        lastRun_ = pooled;
    } else {
        runOpen_ = 0;
        if (runs.Insert(at, 0, static_cast<std::uint32_t>(count), &style_, true) != kNoErr) {
            static_cast<void>(text.ReplaceBytes(at, static_cast<std::uint32_t>(count), cDataRef{}));
            return kMemFullErr;
        }
    }
    objectLast_ = 0;
    return kNoErr;
}

ResultCode cTextStoreWriter::MakeFileUrl(cLinkRef& link, const unsigned char* documentPath,
                                         bool fragmentsStay) {
    const char* url = link.URL();
    if (!url) return kNoErr;
    // One key buffer for every link of the page: no allocation per link.
    std::string& key = urlKey_;
    // The first letter keeps the two modes apart, since the same URL may give different results in
    // each. The path is a Pascal string, so its length byte plus that many bytes are copied: a
    // path of 9 characters takes 10 bytes.
    key.assign(1, fragmentsStay ? 'F' : 'S');
    if (documentPath) key.append(reinterpret_cast<const char*>(documentPath), documentPath[0] + 1u);
    key.push_back('\0');
    key.append(url);
    if (const auto known = fileUrls_.find(key); known != fileUrls_.end())
        return known->second == url ? kNoErr : link.SetURL(known->second.data(),
                                                           static_cast<std::int32_t>(known->second.size()));
    ResultCode r = kNoErr;
    // With fragmentsStay a link into the page itself, such as an anchor's, is left as written;
    // pictures and scripts pass false and are converted in every case.
    if (!fragmentsStay || !link.IsFragmentOf(documentPath)) r = link.MakeFileURL(documentPath);
    // Only successes are remembered, so a URL that failed is tried again the next time.
    if (r == kNoErr && link.URL()) fileUrls_.emplace(key, link.URL());
    return r;
}

unsigned char cTextStoreWriter::LastChar() const {
    const cTextBuffer& text = engine_.Text();
    return text.Length() ? text.ByteAt(text.Length() - 1) : 0;
}

// An element takes one byte in the text, kElementByte, and one run covering just that byte. The
// element is passed over to this function; the caller must not release it after a failure.
ResultCode cTextStoreWriter::InsertObject(cEmbeddedElement* element) {
    runOpen_ = 0;
    cTextBuffer& text = engine_.Text();
    const std::uint32_t at = text.Length();
    ReserveBulk(text, 2, 0x6000);
    ReserveBulk(engine_.Runs(), 4, 24);
    if (text.AppendByte(kElementByte) != kNoErr) {
        element->Release();
        return kMemFullErr;
    }
    cRunTable& runs = engine_.Runs();
    if (runs.InsertOne(runs.Count(), at + 1, element) != kNoErr) {
        static_cast<void>(text.ReplaceBytes(at, 1, cDataRef{}));  // as above
        return kMemFullErr;
    }
    objectLast_ = 1;
    return kNoErr;
}

// Closes a block's text with the given mark and moves *end to the new end. Blanks and line breaks
// the mark makes needless are replaced by it. *markAdded tells the builder whether the closing
// mark was written here, so that Finish knows whether it may be removed.
ResultCode cTextStoreWriter::EndParagraph(std::uint32_t start, std::uint32_t* end,
                                          std::int8_t kind, unsigned char mark, bool* markAdded) {
    *markAdded = false;
    runOpen_ = 0;
    // A quote level only holds other blocks and has no text or mark of its own.
    if (kind == kBlockQuoteLevel) return kNoErr;
    cTextBuffer& text = engine_.Text();
    cRunTable& runs = engine_.Runs();
    ReserveBulk(text, 2, 0x6000);
    ReserveBulk(runs, 4, 24);
    std::uint32_t remove = 0;
    // Script text is kept as it stands, its blanks too; the mark after it
    // is no part of the script.
    cRunObject* lastRun = runs.Count() ? runs.ObjectAt(runs.Count() - 1) : nullptr;
    const bool afterScript = lastRun && lastRun->IsStyle() &&
                             static_cast<const cTextStyle*>(lastRun)->IsScriptText();
    if (*end > start && !afterScript) {
        const unsigned char last = text.ByteAt(*end - 1);
        if (last == mark) {
            // A line break that ends the block is not written: a blank
            // before it would end the text, and is dropped as it would be
            // there.
            if (kind != kBlockPreformatted && *end - 1 > start && text.ByteAt(*end - 2) == ' ') {
                // For "a", blank, break the end is 3: the blank at offset 1 goes, the break stays
                // as the closing mark, and the end becomes 2.
                if (text.ReplaceBytes(*end - 2, 1, cDataRef{}) != kNoErr) return kMemFullErr;
                cRunObject* holder = runs.ObjectAt(runs.Count() - 1);
                if (runs.Insert(*end - 2, 1, 0, holder, true) != kNoErr) return kMemFullErr;
                *end -= 1;
            }
            return kNoErr;
        }
        if (kind != kBlockPreformatted) {
            if (last == ' ') {
                // "ab " ending at 3 has its blank replaced: the mark goes to offset 2 and the end
                // stays 3. If a line break stands before the blank and a paragraph mark is
                // written, both are replaced.
                remove = 1;
                if (mark == kMarkParagraph && *end - 1 > start &&
                    text.ByteAt(*end - 2) == kMarkLineBreak)
                    remove = 2;
            } else if (mark == kMarkParagraph && last == kMarkLineBreak) {
                // A paragraph mark already ends the line, so a break just before it would show as
                // an extra empty line.
                remove = 1;
                // The blank before the break would end the block too.
                if (*end - 1 > start && text.ByteAt(*end - 2) == ' ') remove = 2;
            }
        }
    }
    const std::uint32_t at = *end - remove;
    cDataRef ref;
    ref.SetBuffer(&mark, 1);
    if (text.ReplaceBytes(at, remove, ref) != kNoErr) return kMemFullErr;
    ResultCode r = kNoErr;
    if (remove) {
        // Takes the replaced characters out of the runs.
        cRunObject* holder = runs.ObjectAt(runs.Count() - 1);
        // The text has already changed, so the runs must lose the same bytes before the mark is
        // added to them; otherwise offsets and runs would no longer agree.
        r = runs.Insert(at, remove, 0, holder, true);
    }
    cRunObject* last = runs.Count() ? runs.ObjectAt(runs.Count() - 1) : nullptr;
    if (r == kNoErr) {
        // The mark normally joins the last run. An element's run covers only its own byte and
        // script text must not grow, so in those cases, and in an empty text, the mark takes the
        // writer's current style.
        if (!last || last->IsElement() || afterScript)
            r = runs.Insert(at, 0, 1, &style_, true);
        else
            r = runs.Insert(at, 0, 1, last, true);
    }
    if (r != kNoErr) return kMemFullErr;
    *end = *end - remove + 1;
    *markAdded = true;
    return kNoErr;
}

ResultCode cTextStoreWriter::Finish(bool finalMark) {
    runOpen_ = 0;
    cParagraphTree& tree = engine_.Tree();
    // An engine without any block still gets one paragraph, so an empty cell or page has a place
    // for text.
    if (tree.Top().Count() == 0) tree.Top().AppendParagraph();
    // finalMark is true only if the last block closed got its mark from EndParagraph; a line break
    // written by the page itself stays.
    if (finalMark && engine_.Text().Length() > 0) {
        cTextBuffer& text = engine_.Text();
        const std::uint32_t at = text.Length() - 1;
        cRunTable& runs = engine_.Runs();
        // Shortening the last run and the text needs no memory.
        static_cast<void>(runs.Insert(at, 1, 0, runs.ObjectAt(runs.Count() - 1), true));
        static_cast<void>(text.ReplaceBytes(at, 1, cDataRef{}));
        // The blocks ending at the text end lose the byte at every level; a
        // block left empty stays as the one empty block after the last mark.
        for (cBlockList* list = &tree.Top(); list && list->Count() > 0;) {
            const std::int32_t last = list->Count() - 1;
            if (list->EntryLength(last) > 0) list->AddToEntry(last, -1);
            list = list->Entry(last).children;
        }
    }
    return kNoErr;
}

ResultCode cTextStoreWriter::MakeRule(cHrAttrs& attrs, cEmbeddedElement** out) {
    *out = nullptr;
    auto* rule = NewElement<cRuleElement>(&engine_);
    if (!rule) return kMemFullErr;
    rule->SetFromAttrs(attrs);
    *out = rule;
    return kNoErr;
}

// Acquires the picture, then builds the image around it. Without a src the picture stays null and
// the image is made all the same.
ResultCode cTextStoreWriter::MakeImage(cImgAttrs& attrs, const unsigned char* documentPath,
                                       const cLinkRef* link, cImageElement** out,
                                       bool formImage, const char* name,
                                       std::int32_t nameLength) {
    *out = nullptr;
    cPictureRef* picture = nullptr;
    if (attrs.src.IsGiven() && attrs.src.length > 0) {
        cLinkRef source;
        if (const ResultCode r = source.SetURL(attrs.src.text, attrs.src.length); r != kNoErr)
            return r;
        // A picture beside the page is found through its file URL; the writer
        // makes it relative again.
        if (const ResultCode r = MakeFileUrl(source, documentPath, false); r != kNoErr)
            return r;
        if (const ResultCode r = AcquirePicture(&source, &picture); r != kNoErr) return r;
    }
    if (!AllocationAllowed()) {
        // No image exists yet to hold the picture, so the reference is given back here. Once the
        // image has been made, releasing the image is all that a failure needs.
        if (picture) picture->Release();
        return kMemFullErr;
    }
    auto* image = new (std::nothrow) cImageElement(&engine_, picture);
    if (!image) {
        if (picture) picture->Release();
        return kMemFullErr;
    }
    if (const ResultCode r = image->SetFromAttrs(attrs, link, formImage, name, nameLength); r != kNoErr) {
        image->Release();
        return r;
    }
    *out = image;
    return kNoErr;
}

ResultCode cTextStoreWriter::MakeSpacer(cSpacerAttrs& attrs, cEmbeddedElement** out) {
    *out = nullptr;
    auto* spacer = NewElement<cSpacerElement>(&engine_);
    if (!spacer) return kMemFullErr;
    spacer->SetFromAttrs(attrs);
    *out = spacer;
    return kNoErr;
}

ResultCode cTextStoreWriter::MakeFormMarker(cFormAttrs& attrs, cEmbeddedElement** out) {
    *out = nullptr;
    auto* form = NewElement<cFormElement>(&engine_);
    if (!form) return kMemFullErr;
    if (const ResultCode r = form->SetFromAttrs(attrs); r != kNoErr) {
        form->Release();
        return r;
    }
    *out = form;
    return kNoErr;
}

ResultCode cTextStoreWriter::MakeAnchorIcon(cAnchorAttrs& attrs, cEmbeddedElement** out,
                                            bool takeExtras) {
    *out = nullptr;
    auto* anchor = NewElement<cAnchorIconElement>(&engine_);
    if (!anchor) return kMemFullErr;
    if (const ResultCode r = anchor->SetName(attrs.name.text, attrs.name.length); r != kNoErr) {
        anchor->Release();
        return r;
    }
    if (takeExtras) anchor->TakeExtraAttrs(&attrs);
    *out = anchor;
    return kNoErr;
}

ResultCode cTextStoreWriter::MakeScript(cSrcAttrs& attrs, const unsigned char* path,
                                        cEmbeddedElement** out) {
    *out = nullptr;
    auto* script = NewElement<cScriptElement>(&engine_);
    if (!script) return kMemFullErr;
    cLinkRef link;
    ResultCode r = link.SetFromAttrs(attrs.src.text, attrs.src.length, nullptr);
    if (r == kNoErr) r = MakeFileUrl(link, path, false);
    if (r == kNoErr) r = script->SetSource(&link);
    script->TakeExtraAttrs(&attrs);
    *out = script;
    return r;
}

ResultCode cTextStoreWriter::MakeRawHtml(char* text, std::int32_t length, bool comment,
                                         bool endTag, cEmbeddedElement** out) {
    *out = nullptr;
    // The icon depends on the kind of item, and comment takes precedence over endTag.
    const std::int16_t bitmap =
        comment ? kCommentBitmap : (endTag ? kEndTagBitmap : kStartTagBitmap);
    if (!AllocationAllowed()) return kMemFullErr;
    auto* raw = new (std::nothrow) cHtmlIconElement(&engine_, bitmap);
    if (!raw) return kMemFullErr;
    // The text is handed over only after the last step that can fail, so on an error it still
    // belongs to the caller.
    raw->SetText(text, length);
    *out = raw;
    return kNoErr;
}

// ---------------------------------------------------------------- builder

cTextBuilder::cTextBuilder(cFlowEngine& engine, cClientMapList* maps, cMapUserList* users)
    : writer_(engine), maps_(maps), users_(users) {}

cTextBuilder::~cTextBuilder() {
    link_.Clear();
    // The arrays hold plain entries and do not delete what these point to, so the attribute lists
    // are freed by hand. Entries remain here when FONT or DIV tags were never closed.
    for (std::int32_t i = 0; i < fonts_.Count(); ++i)
        delete static_cast<cFontEntry*>(fonts_.At(i))->extras;
    for (std::int32_t i = 0; i < aligns_.Count(); ++i)
        delete static_cast<cAlignEntry*>(aligns_.At(i))->extras;
}

ResultCode cTextBuilder::Flush() {
    if (pending_ == 0) return kNoErr;
    const ResultCode r = writer_.AppendText(buffer_, pending_);
    // The buffer is emptied even when the append failed: that text is lost and the error is the
    // only sign of it. An empty buffer returns above and leaves styleJustSet_ alone.
    pending_ = 0;
    styleJustSet_ = 0;
    return r;
}

namespace {
// A line begins after any line break, those that clear floats too.
bool BreaksLine(unsigned char c) { return c == kMarkLineBreak || (c >= 21 && c <= 23); }
} // namespace

bool cTextBuilder::AtLineStart() const {
    // The last character may still be waiting in the buffer, so the stored text is looked at only
    // when the buffer is empty.
    if (pending_ > 0) return BreaksLine(static_cast<unsigned char>(buffer_[pending_ - 1]));
    const unsigned char last = writer_.LastChar();
    // 0: the text is still empty.
    return last == 0 || last == ' ' || BreaksLine(last) || last == kMarkParagraph;
}

// A zero for c stands for white space that may be folded. For a, 0, 0, b in mid-line the first
// zero writes a blank and sets the flag, the second is dropped, and "a b" results. Callers may
// keep a flag of their own; otherwise whiteSpace is used.
ResultCode cTextBuilder::AppendChar(unsigned char c, std::uint8_t* flag) {
    if (!flag) flag = &whiteSpace;
    ResultCode result = kNoErr;
    // Makes room before the character is added. If the flush fails, the character is still stored
    // in the emptied buffer and the error is returned with it.
    if (pending_ == 1023) result = Flush();
    const bool wasWhite = *flag != 0;
    if (c == 0) {
        *flag = 1;
        // Only folded white space is dropped: at the start of a line, or
        // after white space.
        if (wasWhite || AtLineStart()) return result;
        c = ' ';
    } else {
        *flag = 0;
    }
    buffer_[pending_++] = static_cast<char>(c);
    return result;
}

// A faster way than calling AppendChar for each byte: copies as much as needs no decision and
// returns where it stopped, leaving the rest to the caller. Going by the use below, class 2 is
// copied as it is, class 1 is white space that folds, and class 0 ends the run.
const char* cTextBuilder::AppendPlainRun(const char* p, const char* end, bool foldSpaces,
                                         std::uint8_t* flag, ResultCode* result) {
    const auto kind = [](const char* q) {
        return cHtmlTokenizer::RunClass(static_cast<unsigned char>(*q));
    };
    const char* const start = p;
    bool more = true;
    while (more && p < end) {
        // AppendChar flushes when 1023 bytes wait; keep the same rhythm.
        if (pending_ == 1023) {
            const ResultCode r = Flush();
            // The first error is kept, and copying goes on, so the returned position is still
            // right.
            if (*result == kNoErr) *result = r;
        }
        char* out = buffer_ + pending_;
        char* const outEnd = buffer_ + 1023;
        while (out < outEnd) {
            if (p == end) {
                more = false;
                break;
            }
            // The plain span up to the next byte that needs a look of its
            // own (or the buffer's end) is found first and copied whole; a
            // lone blank between words folds to itself and stays in it.
            const char* span = p;
            // A span never passes the input's end or the free part of the buffer, which keeps the
            // copy below within bounds.
            const char* const stop = p + std::min<std::ptrdiff_t>(end - p, outEnd - out);
            while (span < stop) {
                if (kind(span) == 2) {
                    ++span;
                } else if (foldSpaces && *span == ' ' && span + 1 < stop && span > p &&
                           kind(span + 1) == 2) {
                    span += 2;
                } else {
                    break;
                }
            }
            if (span != p) {
                std::memcpy(out, p, static_cast<std::size_t>(span - p));
                out += span - p;
                p = span;
                continue;
            }
            const std::uint8_t k = kind(p);
            // White space also ends the run when folding is off, as it must then be kept byte for
            // byte by the caller.
            if (k == 0 || !foldSpaces) {
                more = false;
                break;
            }
            const char* q = p + 1;
            while (q < end && kind(q) == 1)
                ++q;
            // White space is folded here only when a plain byte follows. In "ab  cd " the two
            // blanks become one, but the last blank is left unread, since what comes next decides
            // whether it is kept.
            if (q == end || kind(q) != 2) {
                more = false;
                break;
            }
            *out++ = ' ';
            p = q;
        }
        pending_ = static_cast<std::int32_t>(out - buffer_);
    }
    // Whatever was copied ended with a plain byte, so white space that follows it counts as the
    // first.
    if (p != start) *(flag ? flag : &whiteSpace) = 0;
    return p;
}

ResultCode cTextBuilder::AppendRawText(const char* bytes, std::int32_t count) {
    // Waiting characters come before these bytes in the text, so they are written first.
    if (const ResultCode r = Flush(); r != kNoErr) return r;
    return writer_.AppendText(bytes, count);
}

ResultCode cTextBuilder::BeginBlock(std::int8_t kind, std::uint32_t* start, cTagAttrs* holder) {
    whiteSpace = 0;
    // The attributes of the DIV around a block go with the alignment it
    // gives, unless the block's own tag has the same.
    const cAttrList* divExtras =
        aligns_.Count() && !IsListKind(kind) && kind != kBlockQuoteLevel
            ? static_cast<const cAlignEntry*>(aligns_.At(aligns_.Count() - 1))->extras
            : nullptr;
    cTagAttrs implied(nullptr, false);
    // A block opened without a tag has no holder, so this empty one carries the DIV's attributes
    // to PushBlock.
    if (divExtras && !holder) holder = &implied;
    for (std::int32_t i = 0; divExtras && i < divExtras->Count(); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (!divExtras->Get(i, &name, &value) || !name) continue;
        const auto nameLength = static_cast<std::int32_t>(std::strlen(name));
        bool own = false;
        const cAttrList* mine = holder->ExtraAttrs();
        for (std::int32_t k = 0; mine && k < mine->Count() && !own; ++k) {
            const char* other = nullptr;
            if (mine->Get(k, &other, nullptr) && other)
                own = EqualsIgnoringCase(name, nameLength, other,
                                         static_cast<std::int32_t>(std::strlen(other)));
        }
        if (!own)
            holder->AddExtraAttr(name, nameLength, value,
                                 value ? static_cast<std::int32_t>(std::strlen(value)) : 0);
    }
    if (const ResultCode r = writer_.Blocks().PushBlock(kind, holder); r != kNoErr) return r;
    // A quote level takes no alignment itself; the blocks inside it do. A value of -1 means none
    // is in force, and the block is left unset.
    if (kind != kBlockQuoteLevel) {
        const std::int32_t align = CurrentAlign();
        if (align != -1) writer_.Blocks().SetAlign(static_cast<std::uint8_t>(align));
    }
    if (!IsListKind(kind) && kind != kBlockQuoteLevel) leafKind_ = kind;
    ++openBlocks_;
    // With another block open, the mark of the one before is no longer at the end of the text and
    // must not be removed by Finish.
    finalMark_ = 0;
    // A base font size does not apply in headings: the style follows the
    // block.
    if (baseFontSize_ != 3 && fonts_.Count() == 0)
        if (const ResultCode r = ApplyStyle(); r != kNoErr) return r;
    *start = TextOffset();
    return kNoErr;
}

// Flushes first, so that the end offset counts every character of the block. Blocks that hold text
// then get their closing mark, which may move the end, and only after that is the length known for
// PopBlock.
ResultCode cTextBuilder::EndBlock(std::int8_t kind, std::uint32_t start, bool paragraphBreak) {
    if (const ResultCode r = Flush(); r != kNoErr) return r;
    std::uint32_t end = writer_.Engine().Text().Length();
    if (!IsListKind(kind) && kind != kBlockQuoteLevel) {
        bool added = false;
        const ResultCode r = writer_.EndParagraph(
            start, &end, kind, paragraphBreak ? kMarkParagraph : kMarkLineBreak, &added);
        if (r != kNoErr) return r;
        finalMark_ = added ? 1 : 0;
        // Cleared before the style is applied again below, so that a base font size held back in a
        // heading returns after it.
        leafKind_ = -1;
    }
    if (openBlocks_ > 0) --openBlocks_;
    const ResultCode r = writer_.Blocks().PopBlock(kind, end - start);
    if (r == kNoErr && baseFontSize_ != 3 && fonts_.Count() == 0) return ApplyStyle();
    return r;
}

// The innermost FONT decides. Without one, a base size other than 3 applies, but only inside a
// block and not in a heading. The extras still belong to the font entry, so a caller that keeps
// them must copy them.
cTextBuilder::cFontInForce cTextBuilder::CurrentFont() const {
    cFontInForce font;
    if (const cFontEntry* top = TopFont()) {
        font.size = top->size;
        font.color = top->color;
        font.extras = top->extras;
    } else if (baseFontSize_ != 3 && openBlocks_ > 0 &&
               !(leafKind_ >= kBlockHeading1 && leafKind_ <= kBlockHeading6)) {
        font.size = static_cast<std::int8_t>(baseFontSize_);
    }
    return font;
}

ResultCode cTextBuilder::ApplyStyle(cTagAttrs* holder) {
    // Text gathered so far has to be written in the old style before the writer gets the new one.
    if (const ResultCode r = Flush(); r != kNoErr) return r;
    ResultCode r = kNoErr;
    if (!(bits_ & kStyleScript)) {
        const cFontInForce font = CurrentFont();
        cAttrList* extras = CopyAttrs(font.extras, &r);
        if (r != kNoErr) return r;
        r = writer_.SetStyle(bits_, font.color, font.size, static_cast<std::int8_t>(face_),
                             &link_, extras);
    } else {
        cAttrList* extras = holder ? holder->DetachExtraAttrs() : nullptr;
        // Script text takes only the script bit and the face: no link, size or colour of the
        // surrounding text reaches it. Its extra attributes come from the tag's holder instead of
        // the font.
        r = writer_.SetStyle(kStyleScript, kUnsetColor, 0, static_cast<std::int8_t>(face_),
                             nullptr, extras);
    }
    styleJustSet_ = 1;
    return r;
}

ResultCode cTextBuilder::StyleOn(std::int32_t tag, cTagAttrs* holder) {
    // With no text since the last style change, the style just given is
    // remade in place, so that tags opening in a row give one run.
    if (!(pending_ == 0 && styleJustSet_)) {
        if (const ResultCode r = Flush(); r != kNoErr) return r;
    }
    const std::uint32_t bit = StyleBitForTag(tag);
    // Tags without a style bit change nothing here and come only to have the font or link applied
    // again.
    if (bit && !(locked_ & bit)) bits_ |= bit;
    return ApplyStyle(holder);
}

ResultCode cTextBuilder::EndTag(std::int32_t tag) {
    if (tag == kTagBASEFONT) {
        if (const ResultCode r = Flush(); r != kNoErr) return r;
        // 3 stands for no base size in force; BeginBlock, EndBlock and CurrentFont all test for
        // it.
        baseFontSize_ = 3;
        return ApplyStyle();
    }
    if (tag == kTagFONT) {
        if (const ResultCode r = Flush(); r != kNoErr) return r;
        PopFont();
        return StyleOn(kTagFONT);
    }
    if (tag == kTagA) {
        if (const ResultCode r = Flush(); r != kNoErr) return r;
        link_.Clear();
        return StyleOn(kTagA);
    }
    const std::uint32_t bit = StyleBitForTag(tag);
    // An end tag whose style is not on, or is locked by a header cell, is ignored without breaking
    // the run.
    if (bit && (bits_ & bit) && !(locked_ & bit)) {
        if (const ResultCode r = Flush(); r != kNoErr) return r;
        // Styles are bits and not counted, so in <B><B>x</B> the single end tag already turns bold
        // off.
        bits_ &= ~bit;
        return ApplyStyle();
    }
    return kNoErr;
}

// Each entry holds complete values: a FONT that gives only a colour inside one of size 5 is stored
// with size 5 and its own colour. PopFont can therefore simply drop the top entry to return to the
// font before.
ResultCode cTextBuilder::PushFont(cFontAttrs& holder) {
    const cFontEntry* top = TopFont();
    cFontEntry entry{0, kUnsetColor, nullptr};
    entry.size = holder.size != -1 ? holder.size : (top ? top->size : 0);
    entry.color = holder.colorGiven ? holder.color : (top ? top->color : kUnsetColor);
    entry.extras = holder.DetachExtraAttrs();
    // The outer tag's extra attributes are inherited only if this tag has none; the two lists are
    // not merged. A copy is needed because each entry deletes its own list.
    if (!entry.extras && top && top->extras) {
        ResultCode r = kNoErr;
        entry.extras = CopyAttrs(top->extras, &r);
        if (r != kNoErr) return r;
    }
    if (!fonts_.Insert(-1, &entry, 1)) {
        delete entry.extras;
        return kMemFullErr;
    }
    return kNoErr;
}

void cTextBuilder::PopFont() {
    // An end tag without an open FONT changes nothing.
    if (fonts_.Count() == 0) return;
    delete static_cast<cFontEntry*>(fonts_.At(fonts_.Count() - 1))->extras;
    fonts_.Remove(fonts_.Count() - 1, 1);
}

// Takes extras over in either case: the entry keeps them, or they are deleted when it cannot be
// stored.
ResultCode cTextBuilder::PushAlign(std::int32_t alignment, cAttrList* extras) {
    const cAlignEntry entry{alignment, extras};
    if (aligns_.Insert(-1, &entry, 1)) return kNoErr;
    delete extras;
    return kMemFullErr;
}

void cTextBuilder::PopAlign() {
    if (!aligns_.Count()) return;
    delete static_cast<cAlignEntry*>(aligns_.At(aligns_.Count() - 1))->extras;
    aligns_.Remove(aligns_.Count() - 1, 1);
}

// The innermost open alignment counts, then the default a cell or caption was given.
std::int32_t cTextBuilder::CurrentAlign() const {
    if (aligns_.Count())
        return static_cast<const cAlignEntry*>(aligns_.At(aligns_.Count() - 1))->alignment;
    return defaultAlign_;
}

ResultCode cTextBuilder::SetCurrentLink(const unsigned char* path, cAnchorAttrs* holder) {
    // The old link goes first, so an anchor without an HREF ends the link before it. Only link_
    // changes here; text gets it at the next ApplyStyle.
    link_.Clear();
    if (!holder || !holder->href.IsGiven()) return kNoErr;
    cAnchorLinkSource source(*holder);
    ResultCode r = link_.SetFromAttrs(holder->href.text, holder->href.length, &source);
    if (r == kNoErr) r = writer_.MakeFileUrl(link_, path, true);
    return r;
}

ResultCode cTextBuilder::InsertObject(cEmbeddedElement* element) {
    // The element counts as visible content, so a blank after it is not folded into one before it.
    whiteSpace = 0;
    if (const ResultCode r = Flush(); r != kNoErr) {
        element->Release();
        return r;
    }
    if (const ResultCode r = writer_.InsertObject(element); r != kNoErr) return r;
    // Gives the writer the current style once more for the text that follows the element.
    return ApplyStyle();
}

void cTextBuilder::SetScript(std::int16_t face) {
    face_ = face;
    writer_.SetFace(static_cast<std::int8_t>(face));
}

ResultCode cTextBuilder::BeginForm(cFormAttrs& holder, cEmbeddedElement** marker) {
    if (formValid_ && !formStore_) {
        // The offset is read from the stored text, so waiting characters must be in it first.
        if (const ResultCode r = Flush(); r != kNoErr) return r;
        formStore_ = &writer_.Engine();
        formOffset_ = writer_.Engine().Text().Length();
    } else {
        // A second form in the same builder makes the recorded position invalid, though its marker
        // is still made below.
        formValid_ = 0;
    }
    return writer_.MakeFormMarker(holder, marker);
}

cFlowEngine* cTextBuilder::GetPendingForm(std::uint32_t* offset) const {
    if (formValid_ && offset) *offset = formOffset_;
    return formStore_;
}

ResultCode cTextBuilder::AddClientMap(cImageMap* map, const char* name, std::int32_t length) {
    // A builder made without a map list cannot register maps until ShareFrom has given it one.
    if (!maps_) return kParamErr;
    return maps_->Add(map, name, length);
}

ResultCode cTextBuilder::AddMapUser(const char* name, std::int32_t length, cClientMapUser* image) {
    if (!users_) return kParamErr;
    return users_->Add(name, length, image);
}

ResultCode cTextBuilder::Finish() {
    if (const ResultCode r = Flush(); r != kNoErr) return r;
    return writer_.Finish(finalMark_ != 0);
}
