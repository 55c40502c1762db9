# What `cmake --install` puts under the prefix besides the programs and their
# data (installed by app/, tools/ and data/), and the Debian package CPack
# makes of it. Everything is placed by GNUInstallDirs, so any prefix works.

set(kivra_pkg ${CMAKE_SOURCE_DIR}/packaging)
set(kivra_app_id org.kivra.Kivra)

# The desktop entry names the installed program by its full path: KWin
# offers its fake input (asked for in the entry) only to the executable an
# installed entry's Exec= names exactly.
set(kivra_entry_in ${kivra_pkg}/${kivra_app_id}.desktop)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kivra_entry_in})
file(READ ${kivra_entry_in} kivra_entry)
string(REPLACE "\nExec=kivra\n" "\nExec=${CMAKE_INSTALL_FULL_BINDIR}/kivra\n" kivra_entry "${kivra_entry}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/${kivra_app_id}.desktop "${kivra_entry}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/${kivra_app_id}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${kivra_pkg}/${kivra_app_id}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${kivra_pkg}/icons/${kivra_app_id}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 64 128)
  install(FILES ${kivra_pkg}/icons/${kivra_app_id}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${kivra_app_id}.png)
endforeach()
install(FILES ${kivra_pkg}/completion/kivra-outline
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Manual pages and the changelog compressed the way Debian's policy asks
# (gzip -9n: no name or time stamp, so the package is reproducible).
set(kivra_gz_dir ${CMAKE_BINARY_DIR}/packaging)
set(kivra_gz_outputs)
foreach(src man/kivra.1 man/kivra-outline.1 changelog)
  get_filename_component(name ${src} NAME)
  set(out ${kivra_gz_dir}/${name}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${kivra_gz_dir}
    COMMAND gzip -9n -c ${kivra_pkg}/${src} > ${out}
    DEPENDS ${kivra_pkg}/${src}
    COMMENT "Compressing ${name}")
  list(APPEND kivra_gz_outputs ${out})
endforeach()
add_custom_target(kivra_packaging_files ALL DEPENDS ${kivra_gz_outputs})
install(FILES ${kivra_gz_dir}/kivra.1.gz ${kivra_gz_dir}/kivra-outline.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kivra_pkg}/copyright ${kivra_gz_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kivra)

# The Debian package (scripts/package.sh).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Kivra developers")
set(CPACK_PACKAGE_CONTACT "Kivra maintainers <maintainers@users.noreply.c-seed-f127ba66.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clickable outline of a Japanese text document")
set(CPACK_PACKAGE_DESCRIPTION
"Kivra takes a document from a running editor, the clipboard or a file,
extracts an outline of its heading lines with per-level regular expressions
(a style of its system file kivra.sys), shows it as a list or a tree, and
when a heading is clicked brings the editor to the front and moves its caret
there. Documents in UTF-8 and in code page 932 (Shift_JIS) are read.
Reading from an editor and jumping work on X11 and, as a native Wayland
client, on sway and other wlroots compositors.
.
The package also holds kivra-outline, which prints the outline of a
document on the command line (as text or JSON).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt finds its X11 and Wayland platform plugins at run time, which
# dpkg-shlibdeps cannot see (it finds libwayland-client and libxkbcommon).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, at-spi2-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mousepad")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
