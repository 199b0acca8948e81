// PCommonView: the base of every view of a document window. Only what the
// documents and page files ask of a view is declared so far; the views
// themselves fill it in.
#pragma once
#include <cstdint>

// View flags (GetFlags): 0 a WYSIWYG page, 2 source text, 4 the Java console.
inline constexpr std::uint32_t kSourceViewFlag = 0x02;

class PCommonView {
public:
    PCommonView() = default;
    PCommonView(const PCommonView&) = delete;
    PCommonView& operator=(const PCommonView&) = delete;
    virtual ~PCommonView() = default;

    virtual std::uint32_t GetFlags() const = 0;

    bool IsSourceView() const { return (GetFlags() & kSourceViewFlag) != 0; }
};
