#include "platform/ui/WxDates.h"

namespace ui {

wxDateTime ToWxDateTime(const ole::DateTime& date)
{
    if (!date.IsValid() || date.GetYear() < 0)
        return wxDateTime::Today();
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.GetDay()),
                      static_cast<wxDateTime::Month>(date.GetMonth() - 1), date.GetYear(),
                      static_cast<wxDateTime::wxDateTime_t>(date.GetHour()),
                      static_cast<wxDateTime::wxDateTime_t>(date.GetMinute()),
                      static_cast<wxDateTime::wxDateTime_t>(date.GetSecond()));
}

ole::DateTime FromWxDate(const wxDateTime& date)
{
    if (!date.IsValid())
        return ole::DateTime::Null();
    return ole::DateTime(date.GetYear(), date.GetMonth() + 1, date.GetDay());
}

} // namespace ui
