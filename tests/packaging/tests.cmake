# What reaches people: the installed files (cmake --install into a scratch prefix) and the
# capture farm (two local workers against a single capture), each checked by a script; in the
# release build, which has the install rules.
if(NOT TARGET packaging_files)
  return()
endif()
if(TARGET quorvinal)
  add_test(NAME Packaging.InstalledDemoIsComplete
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/install-test.sh ${PROJECT_BINARY_DIR}
            ${QUORVINAL_VERSION_FILE} ${CMAKE_CURRENT_BINARY_DIR}/installed)
  add_test(NAME CaptureFarm.JoinedCaptureEqualsASingleCapture
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/capture-farm-test.sh $<TARGET_FILE:quorvinal>
            ${PROJECT_SOURCE_DIR}/scripts/capture-farm.sh ${CMAKE_CURRENT_BINARY_DIR}/capture-farm)
  set_tests_properties(Packaging.InstalledDemoIsComplete CaptureFarm.JoinedCaptureEqualsASingleCapture
    PROPERTIES TIMEOUT 900)
endif()

# The farm refuses bad usage with exit code 2 before starting anything, and a part that fails
# (here: an option the program does not know) ends it with 1, the output as it was and no work
# folder left beside it.
set(farm ${PROJECT_SOURCE_DIR}/scripts/capture-farm.sh)
set(farm_scratch ${CMAKE_CURRENT_BINARY_DIR}/capture-farm-refusals)
foreach(args IN ITEMS
    "out.avi"
    "out.mp4 --from 5 --to 5"
    "out.mp4 --to 312"
    "out.mp4 --from 1.5"
    "out.mp4 --part-seconds 0"
    "out.mp4 --bogus"
    "out.mp4 -- --from 3")
  string(MAKE_C_IDENTIFIER "${args}" name)
  add_test(NAME CaptureFarm.Rejects${name}
    COMMAND sh -c "mkdir -p '${farm_scratch}' && cd '${farm_scratch}' && bash '${farm}' ${args}; test $? -eq 2")
endforeach()
add_test(NAME CaptureFarm.AFailedPartLeavesTheOutputAsItWas
  COMMAND sh -c "rm -rf '${farm_scratch}/failed' && mkdir -p '${farm_scratch}/failed' && cd '${farm_scratch}/failed' && printf before > out.mp4 && bash '${farm}' out.mp4 --from 0 --to 2 --part-seconds 1 --sshlogin 2/: --program \"$<TARGET_FILE:quorvinal>\" -- --no-such-option 2>&1; test $? -eq 1 && test \"$(cat out.mp4)\" = before && test \"$(ls -A)\" = out.mp4 && echo left-alone")
set_tests_properties(CaptureFarm.AFailedPartLeavesTheOutputAsItWas PROPERTIES
  PASS_REGULAR_EXPRESSION "a part failed; .*out.mp4 is left as it was.*left-alone")
