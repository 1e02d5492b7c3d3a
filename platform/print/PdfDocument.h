#pragma once
// The pages of a PDF file, to count, measure and draw: the print preview shows the pages that the
// browser engine printed to a file.

#include <memory>
#include <vector>

#include <wx/string.h>

typedef struct _PopplerDocument PopplerDocument;

namespace print {

// A page drawn for the screen: width × height pixels, row by row, three bytes (red, green, blue) a
// pixel.
struct PageImage
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

class PdfDocument
{
public:
    // The document in the file, or null with the reason in error.
    static std::unique_ptr<PdfDocument> Open(const wxString& path, wxString& error);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int GetPageCount() const;
    // The page's size in points (1/72 inch); false for a page out of range.
    bool GetPageSize(int index, double& width, double& height) const;
    // The page on white paper at that many pixels a point; an empty image for a page out of range.
    PageImage Render(int index, double pixelsPerPoint) const;

private:
    explicit PdfDocument(PopplerDocument* document) : m_document(document) {}

    PopplerDocument* m_document;
};

} // namespace print
