# The service journal's document; its view and template come with the client-service forms.
list(APPEND APPUI_SOURCES VelmoraDoc.cpp)
