# libFuzzer target over the readers of SPSS, Stata and SAS transport files:
# they need only Qt Core, zlib and libzip, so they are built here from their
# sources, without the rest of the application.
find_package(Qt6 6.4 COMPONENTS Core)
find_package(PkgConfig)
find_package(ZLIB)
if(NOT Qt6_FOUND OR NOT PkgConfig_FOUND OR NOT ZLIB_FOUND)
  return()
endif()
pkg_check_modules(LIBZIP IMPORTED_TARGET libzip)
if(NOT LIBZIP_FOUND)
  return()
endif()
set(tm_app ${CMAKE_SOURCE_DIR}/app)
add_executable(fuzz_lecteurs_statistiques
  lecteurs_statistiques.cpp
  ${tm_app}/donnees/conversion_spss.cpp
  ${tm_app}/donnees/dates_import.cpp
  ${tm_app}/donnees/erreur_import.cpp
  ${tm_app}/donnees/fichier_spss.cpp
  ${tm_app}/donnees/import_classeur.cpp
  ${tm_app}/donnees/lecture_nombre.cpp
  ${tm_app}/donnees/lecture_sas.cpp
  ${tm_app}/donnees/lecture_spss.cpp
  ${tm_app}/donnees/lecture_stata.cpp
  ${tm_app}/donnees/plan_export.cpp
  ${tm_app}/systeme/decodage.cpp
  ${tm_app}/systeme/lecteur_xml.cpp
  ${tm_app}/systeme/limites_import.cpp)
target_include_directories(fuzz_lecteurs_statistiques PRIVATE ${tm_app})
target_link_libraries(fuzz_lecteurs_statistiques PRIVATE Qt6::Core PkgConfig::LIBZIP ZLIB::ZLIB)
target_link_options(fuzz_lecteurs_statistiques PRIVATE -fsanitize=fuzzer)
