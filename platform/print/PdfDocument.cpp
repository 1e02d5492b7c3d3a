#include "platform/print/PdfDocument.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <glib.h>
#include <poppler.h>

namespace print {

namespace {

// A drawing of more pixels than this is refused rather than allocated: the preview's zoom never
// asks for one.
constexpr double kMaxPixels = 64.0 * 1024 * 1024;

struct GObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
using PageHandle = std::unique_ptr<PopplerPage, GObjectDeleter>;

} // namespace

std::unique_ptr<PdfDocument> PdfDocument::Open(const wxString& path, wxString& error)
{
    GError* failure = nullptr;
    gchar* uri = g_filename_to_uri(path.fn_str(), nullptr, &failure);
    PopplerDocument* document = uri ? poppler_document_new_from_file(uri, nullptr, &failure) : nullptr;
    g_free(uri);
    if (!document)
    {
        error = failure ? wxString::FromUTF8(failure->message) : wxString("?");
        if (failure)
            g_error_free(failure);
        return nullptr;
    }
    return std::unique_ptr<PdfDocument>(new PdfDocument(document));
}

PdfDocument::~PdfDocument()
{
    g_object_unref(m_document);
}

int PdfDocument::GetPageCount() const
{
    return poppler_document_get_n_pages(m_document);
}

bool PdfDocument::GetPageSize(int index, double& width, double& height) const
{
    if (index < 0 || index >= GetPageCount())
        return false;
    PageHandle page(poppler_document_get_page(m_document, index));
    if (!page)
        return false;
    poppler_page_get_size(page.get(), &width, &height);
    return true;
}

PageImage PdfDocument::Render(int index, double pixelsPerPoint) const
{
    PageImage image;
    double width = 0, height = 0;
    if (!GetPageSize(index, width, height) || !(pixelsPerPoint > 0))
        return image;
    const int pixelWidth = std::max(1, int(std::lround(width * pixelsPerPoint)));
    const int pixelHeight = std::max(1, int(std::lround(height * pixelsPerPoint)));
    if (double(pixelWidth) * pixelHeight > kMaxPixels)
        return image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelWidth, pixelHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return image;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_scale(cr, double(pixelWidth) / width, double(pixelHeight) / height);
    PageHandle page(poppler_document_get_page(m_document, index));
    if (page)
        poppler_page_render(page.get(), cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);

    image.width = pixelWidth;
    image.height = pixelHeight;
    image.rgb.resize(size_t(pixelWidth) * pixelHeight * 3);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* out = image.rgb.data();
    for (int y = 0; y < pixelHeight; ++y)
    {
        // RGB24 keeps each pixel in a native-endian 32-bit word: 0x00RRGGBB.
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < pixelWidth; ++x)
        {
            const uint32_t pixel = row[x];
            *out++ = (pixel >> 16) & 0xFF;
            *out++ = (pixel >> 8) & 0xFF;
            *out++ = pixel & 0xFF;
        }
    }
    cairo_surface_destroy(surface);
    return image;
}

} // namespace print
