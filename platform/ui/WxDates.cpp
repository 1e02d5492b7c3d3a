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

ole::DateTime FromWxDate(const wxDateTime& day, const ole::DateTime& keep)
{
    const bool hadTime = keep.IsValid();
    return ole::DateTime(day.GetYear(), day.GetMonth() + 1, day.GetDay(), hadTime ? keep.GetHour() : 0,
                         hadTime ? keep.GetMinute() : 0, hadTime ? keep.GetSecond() : 0);
}

} // namespace ui
