# `cmake --install <build> --prefix P`: the game in P/bin, its content in P/share/kel (the
# source resources and the build's generated catalogue, found by the game relative to its
# executable), and the launcher, the AppStream metadata and the icon where desktops look.
include(GNUInstallDirs)
set(KEL_APP_ID org.kelgame.Kel)
set(KEL_INSTALLED_DATA_DIR ${CMAKE_INSTALL_DATADIR}/kel)
file(RELATIVE_PATH KEL_INSTALLED_DATA_FROM_BIN /prefix/${CMAKE_INSTALL_BINDIR}
     /prefix/${KEL_INSTALLED_DATA_DIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${KEL_INSTALLED_DATA_DIR}/resources)
install(DIRECTORY ${KEL_GENERATED_RESOURCES}/
        DESTINATION ${KEL_INSTALLED_DATA_DIR}/generated-resources)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${KEL_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${KEL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256 512)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/Icons/Kel_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${KEL_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/Icons/Kel.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KEL_APP_ID}.svg)
