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

# The farm refuses bad usage with exit code 2 before starting anything, with a message that
# says what is wrong, and answers --help with its help.
set(farm ${PROJECT_SOURCE_DIR}/scripts/capture-farm.sh)
set(farm_scratch ${CMAKE_CURRENT_BINARY_DIR}/capture-farm-refusals)
foreach(case IN ITEMS
    "out.avi|the output must end in .mp4, .mkv or .webm"
    "out.mp4 --from 5 --to 5|--to must come after --from"
    "out.mp4 --to 312|--to 312 is out of range \\(1 to 311 seconds\\)"
    "out.mp4 --from 1.5|--from '1.5' is not a whole number of seconds"
    "out.mp4 --part-seconds 0|--part-seconds 0 is out of range"
    "out.mp4 --part-seconds 1000|--part-seconds 1000 is out of range \\(1 to 311 seconds\\)"
    "out.mp4 --part-seconds 99999999999999999999|--part-seconds 99999999999999999999 is out of range"
    "out.mp4 --bogus|unknown option '--bogus'"
    "out.mp4 --from|--from needs a value"
    "out.mp4 -- --from 3|the farm sets --from for every part itself"
    "out.mp4 --sound-wav out.mp4|--sound-wav must name a .wav file"
    "out.mp4 --sound-wav none/s.wav|the folder of 'none/s.wav' does not exist")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 args)
  list(GET case 1 message)
  string(MAKE_C_IDENTIFIER "${args}" name)
  add_test(NAME CaptureFarm.Rejects${name}
    COMMAND sh -c "mkdir -p '${farm_scratch}' && cd '${farm_scratch}' && bash '${farm}' ${args} 2>&1; echo exit-$?")
  set_tests_properties(CaptureFarm.Rejects${name} PROPERTIES PASS_REGULAR_EXPRESSION "capture-farm.sh: ${message}.*exit-2")
endforeach()
add_test(NAME CaptureFarm.HelpPrintsTheHelpAndExitsWithZero
  COMMAND sh -c "bash '${farm}' --help; echo exit-$?")
set_tests_properties(CaptureFarm.HelpPrintsTheHelpAndExitsWithZero PROPERTIES
  PASS_REGULAR_EXPRESSION "^  scripts/capture-farm.sh OUTPUT .*--sshlogin LOGINS.*Exit status: 0 done.*exit-0\n$")

if(TARGET quorvinal)
  # Capture options the program refuses end the farm with 2 before any worker is asked: the
  # worker here is a host no ssh reaches.
  add_test(NAME CaptureFarm.CaptureOptionsAreCheckedBeforeAnyWorker
    COMMAND sh -c "rm -rf '${farm_scratch}/options' && mkdir -p '${farm_scratch}/options' && cd '${farm_scratch}/options' && printf before > out.mp4 && bash '${farm}' out.mp4 --from 0 --to 2 --sshlogin 1/no-such-host.invalid --program \"$<TARGET_FILE:quorvinal>\" -- --resolution 161x120 2>&1; echo exit-$?; test \"$(cat out.mp4)\" = before && test \"$(ls -A)\" = out.mp4 && echo left-alone")
  set_tests_properties(CaptureFarm.CaptureOptionsAreCheckedBeforeAnyWorker PROPERTIES
    PASS_REGULAR_EXPRESSION "161x120.*the capture options were refused; nothing was started\nexit-2\nleft-alone")

  # A part that fails (the program fails for its second part) ends the farm with 1, the output
  # as it was and no work folder left beside it.
  add_test(NAME CaptureFarm.AFailedPartLeavesTheOutputAsItWas
    COMMAND sh -c "rm -rf '${farm_scratch}/failed' && mkdir -p '${farm_scratch}/failed' && cd '${farm_scratch}/failed' && printf '#!/bin/sh\\ncase \"$2\" in part_001.*) exit 1 ;; esac\\nexec \"$<TARGET_FILE:quorvinal>\" \"$@\"\\n' > ../failing-program && chmod +x ../failing-program && printf before > out.mp4 && bash '${farm}' out.mp4 --from 0 --to 2 --part-seconds 1 --sshlogin 2/: --program \"$PWD/../failing-program\" -- --resolution 160x120 --fps 10 2>&1; test $? -eq 1 && test \"$(cat out.mp4)\" = before && test \"$(ls -A)\" = out.mp4 && echo left-alone")
  set_tests_properties(CaptureFarm.AFailedPartLeavesTheOutputAsItWas PROPERTIES
    PASS_REGULAR_EXPRESSION "a part failed; .*out.mp4 is left as it was.*left-alone")

  # --sound-wav is written as safely as the video: a folder that cannot be written is refused
  # before any work, and a file system too full for the sound leaves both files as they were
  # (the old WAV whole, with its permissions). Each folder is a tmpfs in a mount namespace of
  # the test's own.
  set(sound_scratch ${CMAKE_CURRENT_BINARY_DIR}/capture-farm-sound)
  set(sound_farm "bash '${farm}' out.mp4 --from 60 --to 62 --part-seconds 1 --sshlogin 2/: --program \"$<TARGET_FILE:quorvinal>\" --sound-wav wav/s.wav -- --resolution 160x120 --fps 10")
  set(sound_kept "test \"$(cat out.mp4)\" = before && test \"$(cat wav/s.wav)\" = 'old sound' && test \"$(stat -c %a wav/s.wav)\" = 640 && test \"$(ls -A wav)\" = s.wav && test \"$(ls -A)\" = \"$(printf 'out.mp4\\nwav')\" && echo both-as-they-were")
  foreach(case IN ITEMS "read-only|ro,size=1m|exit-2|cannot write into the folder of .*s.wav; nothing was started"
                        "full|size=64k|exit-1|the sound could not be written beside .*s.wav; .*out.mp4 is left as it was")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 mount_options)
    list(GET case 2 status)
    list(GET case 3 message)
    add_test(NAME CaptureFarm.SoundWavOnA${name}FileSystemLeavesBothFilesAsTheyWere
      COMMAND unshare -m --propagation private sh -c "rm -rf '${sound_scratch}-${name}' && mkdir -p '${sound_scratch}-${name}/wav' && cd '${sound_scratch}-${name}' && printf before > out.mp4 && mount -t tmpfs -o size=1m sound wav && printf 'old sound' > wav/s.wav && chmod 640 wav/s.wav && mount -o remount,${mount_options} wav && ${sound_farm} 2>&1; echo exit-$?; ${sound_kept}")
    set_tests_properties(CaptureFarm.SoundWavOnA${name}FileSystemLeavesBothFilesAsTheyWere PROPERTIES
      PASS_REGULAR_EXPRESSION "${message}.*${status}\nboth-as-they-were")
  endforeach()

  # Over real ssh workers on this machine (sshd on loopback ports, mount namespaces of their
  # own): the joined capture, every part ended and every work folder removed on a signal or a
  # killed part, a part that does not come back, a worker that shares the output's folder.
  foreach(case IN ITEMS joined sigint sigterm sighup killed-part lost-return shared-folder)
    add_test(NAME CaptureFarm.OverSshWorkers.${case}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/packaging/capture-farm-hosts-test.sh ${case} $<TARGET_FILE:quorvinal>
              ${farm} ${CMAKE_CURRENT_BINARY_DIR}/capture-farm-hosts-${case})
    set_tests_properties(CaptureFarm.OverSshWorkers.${case} PROPERTIES PASS_REGULAR_EXPRESSION "all checks passed" TIMEOUT 300)
  endforeach()
endif()

# scripts/run.sh on a machine without a display captures instead, with the options a capture
# takes, and names those it leaves out: the README's example, run through a copy of the script
# whose build step does nothing and whose program checks the capture it is given (--check-only).
if(TARGET quorvinal)
  set(run_scratch ${CMAKE_CURRENT_BINARY_DIR}/run-without-display)
  add_test(NAME RunScript.WithoutADisplayCapturesWithTheOptionsACaptureTakes
    COMMAND sh -c "rm -rf '${run_scratch}' && mkdir -p '${run_scratch}/scripts' '${run_scratch}/build/shell' && cp '${PROJECT_SOURCE_DIR}/scripts/run.sh' '${run_scratch}/scripts/' && printf '#!/bin/sh\\n' > '${run_scratch}/scripts/build.sh' && printf '#!/bin/sh\\necho \"capture: $*\"\\nexec \"$<TARGET_FILE:quorvinal>\" \"$@\" --check-only\\n' > '${run_scratch}/build/shell/quorvinal' && chmod +x '${run_scratch}/build/shell/quorvinal' && env -u DISPLAY -u WAYLAND_DISPLAY bash '${run_scratch}/scripts/run.sh' --windowed --resolution 640x480 --detail 2 --no-dialog --start 199 --vsync=off 2>&1; echo exit-$?")
  set_tests_properties(RunScript.WithoutADisplayCapturesWithTheOptionsACaptureTakes PROPERTIES
    PASS_REGULAR_EXPRESSION "Left out, as they are for the demo on screen: --windowed --no-dialog --vsync=off\ncapture: --capture [^ ]*/out/quorvinal.mp4 --resolution 640x480 --fps 30 --resolution 640x480 --detail 2 --from 199\n.*exit-0\n$")
endif()
