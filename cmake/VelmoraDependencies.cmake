# Debian packages the build links against; scripts/install-deps.sh installs them all.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(PkgConfig REQUIRED)

# SQLCipher, linked statically with its symbols kept out of the programs' dynamic symbol
# table: the web view's WebKit loads the system's plain libsqlite3 into the same process.
find_path(SQLCIPHER_INCLUDE_DIR sqlcipher/sqlite3.h REQUIRED)
find_library(SQLCIPHER_STATIC_LIBRARY NAMES libsqlcipher.a REQUIRED)
add_library(sqlcipher_static STATIC IMPORTED GLOBAL)
set_target_properties(sqlcipher_static PROPERTIES
  IMPORTED_LOCATION ${SQLCIPHER_STATIC_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${SQLCIPHER_INCLUDE_DIR}
  INTERFACE_COMPILE_DEFINITIONS "SQLITE_HAS_CODEC"
  INTERFACE_LINK_LIBRARIES "OpenSSL::Crypto;Threads::Threads;${CMAKE_DL_LIBS};m"
  INTERFACE_LINK_OPTIONS "-Wl,--exclude-libs,libsqlcipher.a")

# wx base alone (strings, files, config) for the layers without windows.
find_package(wxWidgets REQUIRED COMPONENTS base)
add_library(wxbase INTERFACE IMPORTED GLOBAL)
set_target_properties(wxbase PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
  INTERFACE_COMPILE_DEFINITIONS "${wxWidgets_DEFINITIONS}"
  INTERFACE_COMPILE_OPTIONS "${wxWidgets_CXX_FLAGS}"
  INTERFACE_LINK_LIBRARIES "${wxWidgets_LIBRARIES}")

find_package(wxWidgets REQUIRED COMPONENTS webview xrc html aui adv xml net core base)
add_library(wxwidgets INTERFACE IMPORTED GLOBAL)
set_target_properties(wxwidgets PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${wxWidgets_INCLUDE_DIRS}"
  INTERFACE_COMPILE_DEFINITIONS "${wxWidgets_DEFINITIONS}"
  INTERFACE_COMPILE_OPTIONS "${wxWidgets_CXX_FLAGS}"
  INTERFACE_LINK_LIBRARIES "${wxWidgets_LIBRARIES}")

find_package(CURL REQUIRED)
find_library(PUGIXML_LIBRARY pugixml REQUIRED)
find_path(PUGIXML_INCLUDE_DIR pugixml.hpp REQUIRED)
add_library(pugixml_lib INTERFACE IMPORTED GLOBAL)
set_target_properties(pugixml_lib PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${PUGIXML_INCLUDE_DIR}
  INTERFACE_LINK_LIBRARIES ${PUGIXML_LIBRARY})

if(VELMORA_TESTS)
  find_package(GTest REQUIRED)
endif()
if(VELMORA_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
