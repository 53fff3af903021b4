# Tests of what `cmake --install` and `cpack` deliver. They run the build's own
# install rules, so they need every area built.
set(installChecks ${CMAKE_CURRENT_SOURCE_DIR}/install)
string(TOLOWER "${CMAKE_BUILD_TYPE}" installConfig)

if("frmfft" IN_LIST FFTBENCH_PARTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
  find_program(APPSTREAMCLI appstreamcli REQUIRED)
  add_test(NAME DesktopEntryValidates COMMAND ${DESKTOP_FILE_VALIDATE} ${FFTBENCH_DESKTOP_FILE})
  add_test(NAME MetainfoValidates
           COMMAND ${APPSTREAMCLI} validate --no-net ${FFTBENCH_METAINFO_FILE})
  add_test(NAME ShippedFilesNameNoPlaceholder
           COMMAND ${CMAKE_COMMAND}
                   "-DFILES=${FFTBENCH_DESKTOP_FILE};${FFTBENCH_METAINFO_FILE};${PROJECT_BINARY_DIR}/CPackConfig.cmake"
                   -P ${installChecks}/checkplaceholders.cmake)
endif()

if("fourier" IN_LIST FFTBENCH_PARTS AND "rchart" IN_LIST FFTBENCH_PARTS
   AND "frmfft" IN_LIST FFTBENCH_PARTS)
  # Stages an install inside the build tree, installs again over it, then
  # builds and runs a small program against the staged libraries.
  add_test(NAME InstallAndConsume
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/install-check
                   -DCONSUMER_SOURCE_DIR=${installChecks}/consumer
                   -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
                   -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                   -DAPP_ID=${FFTBENCH_APP_ID}
                   -DCONFIG=${installConfig}
                   -P ${installChecks}/checkinstall.cmake)
  # Builds both Debian packages into the build tree and reads them back.
  add_test(NAME DebianPackages
           COMMAND ${CMAKE_COMMAND}
                   -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/package-check
                   -DCPACK=${CMAKE_CPACK_COMMAND}
                   -DVERSION=${PROJECT_VERSION}
                   -DLIBDIR=${CMAKE_INSTALL_LIBDIR}
                   -DAPP_ID=${FFTBENCH_APP_ID}
                   -DCONFIG=${installConfig}
                   -DCONTAINERFILE=${PROJECT_SOURCE_DIR}/Containerfile
                   -P ${installChecks}/checkpackage.cmake)
  # The image the examples run: the Containerfile's build command tags it.
  add_test(NAME ExamplesRunTheContainerfilesImage
           COMMAND bash ${installChecks}/containerimage.sh ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  # Both run the install rules, which write the build's install manifest.
  # Among the longest entries: started first (FFTBENCH_LONG_TEST_COST).
  set_tests_properties(InstallAndConsume DebianPackages PROPERTIES
                       RESOURCE_LOCK fftbench_install TIMEOUT 300 COST ${FFTBENCH_LONG_TEST_COST})
endif()
