# Debian packages the build links against; scripts/install-deps.sh installs them all.
set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(PkgConfig REQUIRED)

# SQLCipher 4.14 (SQLite 3.51), compiled here from its amalgamation: scripts/fetch-sqlcipher.sh
# fetches one pinned version and checks its checksum before anything builds it. Linked
# statically with its symbols hidden and kept out of the programs' dynamic symbol table: the web
# view's WebKit loads the system's plain libsqlite3 into the same process. OpenSSL's libcrypto
# does the encryption.
execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/fetch-sqlcipher.sh
  OUTPUT_VARIABLE VELMORA_SQLCIPHER_DIR OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0 OR NOT EXISTS "${VELMORA_SQLCIPHER_DIR}/src/sqlite3.c")
  message(FATAL_ERROR "The database engine's sources could not be fetched (scripts/fetch-sqlcipher.sh).")
endif()
# Built through platform/db/EngineUnit.c, which checks the layer's copy of the engine's crypto
# table (platform/db/CipherProvider.h) against the engine's own.
add_library(sqlcipher_static STATIC ${PROJECT_SOURCE_DIR}/platform/db/EngineUnit.c)
set_target_properties(sqlcipher_static PROPERTIES
  OUTPUT_NAME sqlcipher UNITY_BUILD OFF C_VISIBILITY_PRESET hidden)
target_include_directories(sqlcipher_static PUBLIC ${VELMORA_SQLCIPHER_DIR}/include
  PRIVATE ${VELMORA_SQLCIPHER_DIR}/src ${PROJECT_SOURCE_DIR})
target_compile_definitions(sqlcipher_static
  PUBLIC SQLITE_HAS_CODEC
  PRIVATE SQLITE_EXTRA_INIT=sqlcipher_extra_init SQLITE_EXTRA_SHUTDOWN=sqlcipher_extra_shutdown _GNU_SOURCE
          SQLCIPHER_OMIT_DEFAULT_LOGGING
          SQLCIPHER_CRYPTO_OPENSSL SQLITE_TEMP_STORE=2 SQLITE_THREADSAFE=1 SQLITE_ENABLE_COLUMN_METADATA
          SQLITE_SECURE_DELETE SQLITE_MAX_SCHEMA_RETRY=25 HAVE_STDINT_H=1 HAVE_USLEEP=1 HAVE_ISNAN=1 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlcipher_static PRIVATE -w)
target_link_libraries(sqlcipher_static PUBLIC OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS} m)
target_link_options(sqlcipher_static INTERFACE "-Wl,--exclude-libs,libsqlcipher.a")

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
