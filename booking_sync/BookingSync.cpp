#include "booking_sync/BookingSync.h"

// The client holds no connection until the booking-sync subsystem brings its requests.
