# pugixml, built from Debian's source for every host (Linux, Windows, the
# browser), so that each reads declarations with the same parser.
# script/bootstrap fetches the source into its cache; another folder can be
# named with ZEQ_PUGIXML_SOURCE.
set(ZEQ_PUGIXML_SOURCE "/var/cache/zadevadizi57/pugixml/pugixml-1.13" CACHE PATH
    "Folder of pugixml's source (script/bootstrap fetches it)")
if(NOT EXISTS "${ZEQ_PUGIXML_SOURCE}/src/pugixml.cpp")
  message(FATAL_ERROR "pugixml's source is not in ${ZEQ_PUGIXML_SOURCE}: run script/bootstrap")
endif()
if(NOT TARGET zeq_pugixml)
  add_library(zeq_pugixml STATIC "${ZEQ_PUGIXML_SOURCE}/src/pugixml.cpp")
  target_include_directories(zeq_pugixml SYSTEM PUBLIC "${ZEQ_PUGIXML_SOURCE}/src")
  # Documents are parsed from memory only; no exceptions cross into the core.
  target_compile_definitions(zeq_pugixml PUBLIC PUGIXML_NO_EXCEPTIONS PUGIXML_NO_XPATH)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(zeq_pugixml PRIVATE -w)
  endif()
  if(ZEQ_BUILD_FUZZ)
    target_compile_options(zeq_pugixml PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endif()
