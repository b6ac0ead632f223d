# The timeline mode of quorvinal-render: composed frames of the demo written as PNG, and its
# rejection of bad options with exit code 2.
if(TARGET quorvinal-render)
  set(timeline_out ${CMAKE_CURRENT_BINARY_DIR}/timeline-frames)
  add_test(NAME TimelineRender.WritesComposedFrames
    COMMAND sh -c "mkdir -p '${timeline_out}' && rm -f '${timeline_out}'/t*.png && \"$<TARGET_FILE:quorvinal-render>\" --timeline 3000,30000,262000 --width 160 --height 120 --detail 8 --output '${timeline_out}/t%t.png' && test -s '${timeline_out}/t3000.png' && test -s '${timeline_out}/t30000.png' && test -s '${timeline_out}/t262000.png'")
  foreach(args IN ITEMS
      "--timeline"
      "--timeline abc"
      "--timeline 500000"
      "--timeline 1000,,2000"
      "--timeline 1000,2000"
      "--timeline 1000 --detail 3"
      "--timeline 1000 --width 5"
      "--timeline 1000 --bogus")
    string(MAKE_C_IDENTIFIER "${args}" name)
    add_test(NAME TimelineRender.Rejects${name}
      COMMAND sh -c "\"$<TARGET_FILE:quorvinal-render>\" --output /tmp/never-written.png ${args}; test $? -eq 2")
  endforeach()
endif()

# The demo program itself: the end of the timeline on the test machine's display with SDL's
# dummy audio output, its command-line errors, and a clear refusal without a display.
if(TARGET quorvinal)
  add_test(NAME Quorvinal.PlaysTheLastSecondsAndExitsWithZero
    COMMAND quorvinal --no-dialog --windowed --detail 8 --start 309.5)
  set_tests_properties(Quorvinal.PlaysTheLastSecondsAndExitsWithZero PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 120)
  add_test(NAME Quorvinal.BadOptionExitsWithTwo
    COMMAND sh -c "\"$<TARGET_FILE:quorvinal>\" --detail 3 2>&1; test $? -eq 2")
  set_tests_properties(Quorvinal.BadOptionExitsWithTwo PROPERTIES PASS_REGULAR_EXPRESSION "invalid detail '3'")
  add_test(NAME Quorvinal.WithoutADisplayExitsWithOne
    COMMAND sh -c "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \"$<TARGET_FILE:quorvinal>\" 2>&1; test $? -eq 1")
  set_tests_properties(Quorvinal.WithoutADisplayExitsWithOne PROPERTIES
    PASS_REGULAR_EXPRESSION "cannot open the setup dialog: no display available" TIMEOUT 60)
endif()

# Every program answers --help and --version with exit code 0, ends a bad option with exit code
# 2, and writes no file for an option it does not know.
foreach(program IN ITEMS quorvinal quorvinal-render quorvinal-scenestills quorvinal-musicrender
                         quorvinal-compose quorvinal-assetgen quorvinal-artcheck quorvinal-musiccheck)
  if(TARGET ${program})
    add_test(NAME Options.${program}.Help COMMAND ${program} --help)
    set_tests_properties(Options.${program}.Help PROPERTIES PASS_REGULAR_EXPRESSION "Usage: ${program}.*--version")
    add_test(NAME Options.${program}.Version COMMAND ${program} --version)
    set_tests_properties(Options.${program}.Version PROPERTIES PASS_REGULAR_EXPRESSION "^${program} [0-9]+\\.[0-9]+")
    set(scratch ${CMAKE_CURRENT_BINARY_DIR}/options-${program})
    add_test(NAME Options.${program}.BadOptionExitsWithTwoAndWritesNothing
      COMMAND sh -c "rm -rf '${scratch}' && mkdir -p '${scratch}' && cd '${scratch}' && \"$<TARGET_FILE:${program}>\" --no-such-option out.file; test $? -eq 2 && test -z \"$(ls -A)\"")
    # A help that cannot be written (a full disk) is a failure, said on standard error.
    add_test(NAME Options.${program}.HelpOntoAFullDeviceExitsWithOne
      COMMAND sh -c "\"$<TARGET_FILE:${program}>\" --help > /dev/full 2>&1; echo exit-$?; \"$<TARGET_FILE:${program}>\" --help 2>&1 > /dev/full")
    set_tests_properties(Options.${program}.HelpOntoAFullDeviceExitsWithOne PROPERTIES
      PASS_REGULAR_EXPRESSION "^exit-1\n${program}: cannot write the answer: No space left on device")
  endif()
endforeach()

# A contact-sheet frame is the demo's frame at the same scene time: Candy at 2 s of scene time.
if(TARGET quorvinal-scenestills AND TARGET quorvinal-render)
  set(sheet_out ${CMAKE_CURRENT_BINARY_DIR}/sheet-vs-timeline)
  math(EXPR candy_at_2s "14000 + 37000 + 6000 + 2000")
  add_test(NAME ContactSheet.FrameEqualsTheTimelineFrame
    COMMAND sh -c "rm -rf '${sheet_out}' && mkdir -p '${sheet_out}' && \"$<TARGET_FILE:quorvinal-scenestills>\" candy '${sheet_out}/sheet.png' --times 2000 --size 320x240 --flares && \"$<TARGET_FILE:quorvinal-render>\" --timeline ${candy_at_2s} --width 320 --height 240 --output '${sheet_out}/timeline.png' && cmp '${sheet_out}/sheet.png' '${sheet_out}/timeline.png'")
endif()

# One spelling for one thing in every program: --size WxH and --lens-flares, the tools' older
# spellings (--width/--height, --flares) kept and drawing the same frame.
if(TARGET quorvinal-scenestills AND TARGET quorvinal-render)
  set(vocabulary_out ${CMAKE_CURRENT_BINARY_DIR}/one-vocabulary)
  add_test(NAME Options.OneSpellingAcrossTheTools
    COMMAND sh -c "rm -rf '${vocabulary_out}' && mkdir -p '${vocabulary_out}' && cd '${vocabulary_out}' && \"$<TARGET_FILE:quorvinal-render>\" --timeline ${candy_at_2s} --size 160x120 --lens-flares --detail 4 --output new.png && \"$<TARGET_FILE:quorvinal-render>\" --timeline ${candy_at_2s} --width 160 --height 120 --flares --detail 4 --output old.png && cmp new.png old.png && \"$<TARGET_FILE:quorvinal-render>\" --timeline ${candy_at_2s} --size 160x120 --no-lens-flares --detail 4 --output off.png && ! cmp -s new.png off.png && \"$<TARGET_FILE:quorvinal-scenestills>\" candy sheet.png --times 2000 --size 160x120 --lens-flares --detail 4 && cmp sheet.png new.png")
endif()

# Times in seconds as the demo takes them (--at, --step, --to) draw what the older spellings in
# milliseconds draw.
if(TARGET quorvinal-render AND TARGET quorvinal-scenestills)
  set(seconds_out ${CMAKE_CURRENT_BINARY_DIR}/times-in-seconds)
  add_test(NAME Options.TimesInSecondsAsTheDemoTakesThem
    COMMAND sh -c "rm -rf '${seconds_out}' && mkdir -p '${seconds_out}' && cd '${seconds_out}' && \"$<TARGET_FILE:quorvinal-render>\" --at 59,61.5 --size 80x60 --detail 8 --output s%t.png && \"$<TARGET_FILE:quorvinal-render>\" --timeline 59000,61500 --size 80x60 --detail 8 --output m%t.png && cmp s59000.png m59000.png && cmp s61500.png m61500.png && \"$<TARGET_FILE:quorvinal-scenestills>\" candy at.png --at 2,4.5 --size 80x60 --detail 8 && \"$<TARGET_FILE:quorvinal-scenestills>\" candy times.png --times 2000,4500 --size 80x60 --detail 8 && cmp at.png times.png && \"$<TARGET_FILE:quorvinal-scenestills>\" candy step.png --step 1.5 --to 6 --size 80x60 --detail 8 && \"$<TARGET_FILE:quorvinal-scenestills>\" candy every.png --every 1500 --until 6000 --size 80x60 --detail 8 && cmp step.png every.png && ! \"$<TARGET_FILE:quorvinal-scenestills>\" candy zero.png --step 0 2> /dev/null && echo same-pictures")
  set_tests_properties(Options.TimesInSecondsAsTheDemoTakesThem PROPERTIES PASS_REGULAR_EXPRESSION "same-pictures")
endif()

# The music renderer with no file name writes into the folder it runs in.
if(TARGET quorvinal-musicrender)
  set(music_out ${CMAKE_CURRENT_BINARY_DIR}/musicrender-here)
  add_test(NAME MusicRender.WritesIntoTheCurrentFolderByDefault
    COMMAND sh -c "rm -rf '${music_out}' && mkdir -p '${music_out}' && cd '${music_out}' && \"$<TARGET_FILE:quorvinal-musicrender>\" > /dev/null && test -s dezazerudiv.wav && test \"$(ls -A)\" = dezazerudiv.wav")
endif()

# The dialog's remembered choices: a corrupt file is named in one line and ignored, the demo
# runs on its options; --forget-choices removes the file.
if(TARGET quorvinal)
  set(config_home ${CMAKE_CURRENT_BINARY_DIR}/remembered-choices)
  add_test(NAME Quorvinal.ACorruptSettingsFileIsReportedAndIgnored
    COMMAND sh -c "rm -rf '${config_home}' && mkdir -p '${config_home}/quorvinal' && printf 'detail=3\\n' > '${config_home}/quorvinal/setup.conf' && XDG_CONFIG_HOME='${config_home}' \"$<TARGET_FILE:quorvinal>\" --no-dialog --windowed --resolution 160x120 --detail 8 --start 310.5 2>&1; test $? -eq 0 && echo exited-with-zero")
  set_tests_properties(Quorvinal.ACorruptSettingsFileIsReportedAndIgnored PROPERTIES
    PASS_REGULAR_EXPRESSION "quorvinal: ignoring the remembered choices in [^\n]*/quorvinal/setup.conf: line 1: invalid detail '3'\n.*exited-with-zero"
    ENVIRONMENT "SDL_AUDIODRIVER=dummy" TIMEOUT 120)
  add_test(NAME Quorvinal.ForgettingTheChoicesRemovesTheFile
    COMMAND sh -c "rm -rf '${config_home}-forget' && mkdir -p '${config_home}-forget/quorvinal' && printf 'detail=2\\n' > '${config_home}-forget/quorvinal/setup.conf' && XDG_CONFIG_HOME='${config_home}-forget' \"$<TARGET_FILE:quorvinal>\" --forget-choices && test ! -e '${config_home}-forget/quorvinal/setup.conf' && echo forgotten")
  set_tests_properties(Quorvinal.ForgettingTheChoicesRemovesTheFile PROPERTIES PASS_REGULAR_EXPRESSION "forgotten")
endif()

# A screen that is not there is refused with the list of those that are.
if(TARGET quorvinal)
  add_test(NAME Quorvinal.AScreenThatIsNotThereIsRefusedWithTheScreens
    COMMAND sh -c "\"$<TARGET_FILE:quorvinal>\" --screen 7 --no-dialog --windowed 2>&1; echo exit-$?")
  set_tests_properties(Quorvinal.AScreenThatIsNotThereIsRefusedWithTheScreens PROPERTIES
    PASS_REGULAR_EXPRESSION "quorvinal: there is no screen 7; the screens are:\n  0: [0-9]+ x [0-9]+.*exit-2" TIMEOUT 60)
  add_test(NAME Quorvinal.TheFirstScreenCanBeNamed
    COMMAND sh -c "SDL_AUDIODRIVER=dummy \"$<TARGET_FILE:quorvinal>\" --screen 0 --no-dialog --windowed --resolution 160x120 --detail 8 --start 310.5; echo exit-$?")
  set_tests_properties(Quorvinal.TheFirstScreenCanBeNamed PROPERTIES PASS_REGULAR_EXPRESSION "exit-0" TIMEOUT 60)
  # The sound server shows the demo's stream under the demo's name (a server of the test's own).
  add_test(NAME Quorvinal.TheSoundServerNamesTheStreamQuorvinal
    COMMAND bash ${CMAKE_SOURCE_DIR}/tests/shell/stream-name-test.sh $<TARGET_FILE:quorvinal>)
  set_tests_properties(Quorvinal.TheSoundServerNamesTheStreamQuorvinal PROPERTIES
    PASS_REGULAR_EXPRESSION "the stream is named Quorvinal" TIMEOUT 60)
endif()

# Unattended runs never wait for an answer: with --no-dialog, a sound system that cannot start
# and a full-screen size the screen does not offer (the virtual screen offers only its own)
# are reported on standard error, the demo falls back to silence and a window, and ends with 0.
if(TARGET quorvinal)
  add_test(NAME Quorvinal.UnattendedRunReportsOnStandardErrorAndReachesTheEnd
    COMMAND sh -c "SDL_AUDIODRIVER=no-such-driver \"$<TARGET_FILE:quorvinal>\" --no-dialog --fullscreen --mode-switch --resolution 512x384 --detail 8 --start 310.5 2>&1; test $? -eq 0 && echo exited-with-zero")
  set_tests_properties(Quorvinal.UnattendedRunReportsOnStandardErrorAndReachesTheEnd PROPERTIES
    PASS_REGULAR_EXPRESSION "Sound init error: Error initializing output device.*Use Windowed Mode Instead\\? \\[answered Yes\\].*exited-with-zero"
    TIMEOUT 120)
  add_test(NAME Quorvinal.ADummyVideoDriverSaysWhy
    COMMAND sh -c "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \"$<TARGET_FILE:quorvinal>\" --no-dialog --windowed --detail 8 2>&1; test $? -eq 1 && echo exited-with-one")
  set_tests_properties(Quorvinal.ADummyVideoDriverSaysWhy PROPERTIES
    PASS_REGULAR_EXPRESSION "Window Creation Error\\. \\([^)]+\\).*exited-with-one" TIMEOUT 60)
endif()

# Ctrl-C, a termination request or a closed terminal during a capture: the program finishes the
# file so that it plays, says so, ends with 130 and leaves nothing else beside the file.
# The capture runs at its defaults (1280x720, 60 fps): smaller, a fast machine finishes all
# 297 s before the signal comes.
if(TARGET quorvinal)
  foreach(signal IN ITEMS INT TERM HUP)
    set(interrupt_out ${CMAKE_CURRENT_BINARY_DIR}/capture-stopped-by-${signal})
    add_test(NAME Quorvinal.SIG${signal}LeavesAPlayableCaptureAndNothingElse
      COMMAND sh -c "rm -rf '${interrupt_out}' && mkdir -p '${interrupt_out}' && timeout --preserve-status -s ${signal} 8 \"$<TARGET_FILE:quorvinal>\" --capture '${interrupt_out}/demo.mp4' --from 14 --quiet 2>&1; code=$?; test $code -eq 130 && test -s '${interrupt_out}/demo.mp4' && test \"$(ls -A '${interrupt_out}')\" = demo.mp4 && echo exit-$code")
    set_tests_properties(Quorvinal.SIG${signal}LeavesAPlayableCaptureAndNothingElse PROPERTIES
      PASS_REGULAR_EXPRESSION "capture stopped. .*demo.mp4 holds the first [1-9][0-9]* frames.*exit-130" TIMEOUT 60)
  endforeach()

  # Targets that can never take a capture, and captures that cannot fit in memory, are refused
  # at once with exit code 2: a pipe (which would block the program until something reads it)
  # and a picture of 30720x17280 samples under a 6 GB address-space limit.
  set(refused_out ${CMAKE_CURRENT_BINARY_DIR}/capture-refused)
  add_test(NAME Quorvinal.CaptureIntoAPipeIsRefusedAtOnce
    COMMAND sh -c "rm -rf '${refused_out}' && mkdir -p '${refused_out}' && mkfifo '${refused_out}/f.mkv' && timeout 30 \"$<TARGET_FILE:quorvinal>\" --capture '${refused_out}/f.mkv' --to 1 2>&1; echo exit-$?")
  set_tests_properties(Quorvinal.CaptureIntoAPipeIsRefusedAtOnce PROPERTIES
    PASS_REGULAR_EXPRESSION "f\\.mkv: it is not a regular file \\(a pipe or a socket\\).*exit-2" TIMEOUT 60)
  # The sanitizers reserve terabytes of shadow address space at start-up, which a 6 GB
  # address-space limit refuses before the program runs; sanitized builds leave this one out.
  if(NOT QUORVINAL_SANITIZE AND NOT QUORVINAL_TSAN)
    add_test(NAME Quorvinal.ACaptureLargerThanTheMemoryIsRefused
      COMMAND sh -c "ulimit -v 6000000 && \"$<TARGET_FILE:quorvinal>\" --capture '${refused_out}/x.mp4' --resolution 7680x4320 --supersample 4 --from 60 --to 61 --fps 1 2>&1; echo exit-$?")
    set_tests_properties(Quorvinal.ACaptureLargerThanTheMemoryIsRefused PROPERTIES
      PASS_REGULAR_EXPRESSION "a 7680x4320 capture at --supersample 4 \\(30720x17280 samples\\) needs about 14\\.8 GB of memory, and [0-9.]+ GB is available. --supersample [12] fits.*exit-2"
      TIMEOUT 60)
  endif()
endif()

# The music check reads only module files of a sane size, and says when a module is cut.
if(TARGET quorvinal-musiccheck)
  set(module_out ${CMAKE_CURRENT_BINARY_DIR}/musiccheck-bad-files)
  # The module's length, which its headers declare, is read here; a new module reconfigures.
  file(SIZE ${PROJECT_SOURCE_DIR}/resources/dezazerudiv.xm module_size)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/dezazerudiv.xm)
  foreach(case IN ITEMS "folder|.|it is a folder" "device|/dev/zero|it is not a regular file"
                        "pipe|fifo.xm|fifo.xm: it is not a regular file \\(a pipe\\)"
                        "cut|cut.xm|cut.xm: the module is cut: the file ends inside a pattern header"
                        "cut-samples|late.xm|late.xm: the module is cut: its headers declare ${module_size} bytes, the file holds 310000")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 name)
    list(GET case 1 file)
    list(GET case 2 message)
    add_test(NAME MusicCheck.Refuses.${name}
      COMMAND sh -c "rm -rf '${module_out}-${name}' && mkdir -p '${module_out}-${name}' && cd '${module_out}-${name}' && head -c 34467 '${PROJECT_SOURCE_DIR}/resources/dezazerudiv.xm' > cut.xm && head -c 310000 '${PROJECT_SOURCE_DIR}/resources/dezazerudiv.xm' > late.xm && mkfifo fifo.xm && timeout 60 \"$<TARGET_FILE:quorvinal-musiccheck>\" '${file}' 2>&1; echo exit-$?")
    set_tests_properties(MusicCheck.Refuses.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "quorvinal-musiccheck: [^\n]*${message}.*exit-1" TIMEOUT 90)
  endforeach()
endif()

# A failed write leaves the output as it was. Onto a symbolic link to /dev/full (every write
# fails with "No space left on device") the program says why, ends with 1, keeps the link and
# leaves nothing else beside it. An existing file stays byte for byte as it was when the write
# fails for lack of room (a file-size limit the new file cannot fit in), with no temporary
# file left behind.
# OUT in the arguments stands for the output file.
function(quorvinal_failed_write_tests program extension args)
  if(NOT TARGET ${program})
    return()
  endif()
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/failed-write-${program})
  set(out "${scratch}/out.${extension}")
  string(REPLACE "OUT" "'${out}'" full_args "${args}")
  add_test(NAME FailedWrite.${program}.OntoAFullDeviceExitsWithOneAndLeavesTheLinkAlone
    COMMAND sh -c "rm -rf '${scratch}' && mkdir -p '${scratch}' && ln -s /dev/full '${out}' && \"$<TARGET_FILE:${program}>\" ${full_args} 2>&1; status=$?; test $status -eq 1 && test -L '${out}' && test \"$(readlink '${out}')\" = /dev/full && test \"$(ls -A '${scratch}')\" = out.${extension} && echo kept-the-link")
  set_tests_properties(FailedWrite.${program}.OntoAFullDeviceExitsWithOneAndLeavesTheLinkAlone PROPERTIES
    PASS_REGULAR_EXPRESSION "${program}: cannot write [^\n]*out\\.${extension}: No space left on device.*kept-the-link"
    TIMEOUT 300)
  set(kept ${CMAKE_CURRENT_BINARY_DIR}/failed-write-${program}-kept)
  set(kept_out "${kept}/out.${extension}")
  string(REPLACE "OUT" "'${kept_out}'" kept_args "${args}")
  add_test(NAME FailedWrite.${program}.AnExistingFileStaysUnchanged
    COMMAND sh -c "rm -rf '${kept}' '${kept}.before' && mkdir -p '${kept}' && printf 'the file before' > '${kept_out}' && cp '${kept_out}' '${kept}.before' && (trap '' XFSZ; ulimit -f 1; exec \"$<TARGET_FILE:${program}>\" ${kept_args}) 2>&1; status=$?; test $status -eq 1 && cmp '${kept_out}' '${kept}.before' && test \"$(ls -A '${kept}')\" = out.${extension} && echo unchanged")
  set_tests_properties(FailedWrite.${program}.AnExistingFileStaysUnchanged PROPERTIES
    PASS_REGULAR_EXPRESSION "${program}: cannot write [^\n]*: File too large.*unchanged"
    TIMEOUT 300)
endfunction()
quorvinal_failed_write_tests(quorvinal-render png "--timeline 30000 --width 64 --height 48 --detail 8 --output OUT")
quorvinal_failed_write_tests(quorvinal-scenestills png "candy OUT --times 2000 --size 64x48 --detail 8")
quorvinal_failed_write_tests(quorvinal-musicrender wav "OUT")
quorvinal_failed_write_tests(quorvinal-compose xm "OUT")

# The asset generator writes into a folder: an asset it cannot write for lack of room stays as
# it was, with no temporary file beside it.
if(TARGET quorvinal-assetgen)
  set(assets_kept ${CMAKE_CURRENT_BINARY_DIR}/failed-write-assetgen-kept)
  add_test(NAME FailedWrite.quorvinal-assetgen.AnExistingAssetStaysUnchanged
    COMMAND sh -c "rm -rf '${assets_kept}' && mkdir -p '${assets_kept}/out' && printf 'the file before' > '${assets_kept}/out/marb009.tga' && cp '${assets_kept}/out/marb009.tga' '${assets_kept}/before' && (trap '' XFSZ; ulimit -f 8; exec \"$<TARGET_FILE:quorvinal-assetgen>\" '${assets_kept}/out') 2>&1; status=$?; test $status -eq 1 && cmp '${assets_kept}/out/marb009.tga' '${assets_kept}/before' && test \"$(ls -A '${assets_kept}/out')\" = marb009.tga && echo unchanged")
  set_tests_properties(FailedWrite.quorvinal-assetgen.AnExistingAssetStaysUnchanged PROPERTIES
    PASS_REGULAR_EXPRESSION "quorvinal-assetgen: cannot write [^\n]*marb009\\.tga: File too large.*unchanged" TIMEOUT 300)
endif()

# The art check reads the credits' frames from a folder: a pipe among them is refused at once
# (it would hold the check in open() until something wrote into it).
if(TARGET quorvinal-artcheck)
  set(credits_out ${CMAKE_CURRENT_BINARY_DIR}/artcheck-credits-pipe)
  add_test(NAME ArtCheck.APipeAmongTheCreditsFramesIsRefusedAtOnce
    COMMAND sh -c "rm -rf '${credits_out}' && mkdir -p '${credits_out}' && mkfifo '${credits_out}/c236000.png' && timeout 60 \"$<TARGET_FILE:quorvinal-artcheck>\" --credits '${credits_out}' 2>&1; echo exit-$?")
  set_tests_properties(ArtCheck.APipeAmongTheCreditsFramesIsRefusedAtOnce PROPERTIES
    PASS_REGULAR_EXPRESSION "c236000\\.png: it is not a regular file \\(a pipe\\).*exit-1" TIMEOUT 90)
endif()

# A PNG sequence never costs the images that were in its folder before it. Over images of its
# name it is refused before any work unless --overwrite is given; with --overwrite, a sequence
# that fails (its sound outgrows a file-size limit after a few images) leaves every image as it
# was and nothing else. Its images are numbered from 1 whatever part of the timeline they
# show, so that ffmpeg's image input reads them with no start number.
if(TARGET quorvinal)
  set(sequence_out ${CMAKE_CURRENT_BINARY_DIR}/png-sequence)
  set(sequence_setup "rm -rf \"$0\" && mkdir -p \"$0\" && cd \"$0\" && for n in 00001 00002 00003 00200; do printf \"old $n\" > f_$n.png; done")
  set(sequence_kept "for n in 00001 00002 00003 00200; do test \"$(cat f_$n.png)\" = \"old $n\" || exit 1; done && test \"$(ls -A | tr '\\n' ' ')\" = 'f_00001.png f_00002.png f_00003.png f_00200.png ' && echo kept-as-it-was")
  set(sequence_capture "\"$<TARGET_FILE:quorvinal>\" --resolution 160x120 --fps 10 --detail 8 --quiet --to 2 --capture f_%05d.png")
  add_test(NAME Quorvinal.APngSequenceOverImagesOfItsNameIsRefusedWithoutOverwrite
    COMMAND sh -c "${sequence_setup} && ${sequence_capture} 2>&1; echo exit-$?; ${sequence_kept}" ${sequence_out}-refused)
  set_tests_properties(Quorvinal.APngSequenceOverImagesOfItsNameIsRefusedWithoutOverwrite PROPERTIES
    PASS_REGULAR_EXPRESSION "f_00[0-9]+\\.png is there already.*--overwrite replaces them.*exit-2\nkept-as-it-was"
    TIMEOUT 60)
  add_test(NAME Quorvinal.AFailedPngSequenceLeavesTheImagesThatWereThere
    COMMAND sh -c "${sequence_setup} && (trap '' XFSZ; ulimit -f 100; exec ${sequence_capture} --overwrite) 2>&1; echo exit-$?; ${sequence_kept}" ${sequence_out}-failed)
  set_tests_properties(Quorvinal.AFailedPngSequenceLeavesTheImagesThatWereThere PROPERTIES
    PASS_REGULAR_EXPRESSION "File too large.*exit-1\nkept-as-it-was" TIMEOUT 60)
  set(numbered_out ${CMAKE_CURRENT_BINARY_DIR}/png-sequence-numbered)
  add_test(NAME Quorvinal.APngSequenceIsNumberedFromOneForFfmpeg
    COMMAND sh -c "rm -rf '${numbered_out}' && mkdir -p '${numbered_out}' && cd '${numbered_out}' && \"$<TARGET_FILE:quorvinal>\" --resolution 160x120 --fps 10 --detail 8 --quiet --from 60 --to 61 --capture f_%05d.png && ls f_*.png | tr '\\n' ' ' && ffprobe -v error -framerate 10 -i f_%05d.png -count_frames -show_entries stream=nb_read_frames -of csv=p=0")
  set_tests_properties(Quorvinal.APngSequenceIsNumberedFromOneForFfmpeg PROPERTIES
    PASS_REGULAR_EXPRESSION "\nf_00001.png f_00002.png [^\n]*f_00010.png 10\n" TIMEOUT 60)

  # A capture stopped before its first frame (here while the music is wound on to 310 s, which
  # takes a second; the signal comes as soon as the program catches it) ends as every stopped
  # capture does, with 130, and leaves nothing.
  set(early_out ${CMAKE_CURRENT_BINARY_DIR}/capture-stopped-early)
  add_test(NAME Quorvinal.ASignalBeforeTheFirstFrameExitsWith130
    COMMAND bash -c "rm -rf '${early_out}' && mkdir -p '${early_out}' && { \"$<TARGET_FILE:quorvinal>\" --capture '${early_out}/x.mp4' --from 310 --to 311 --resolution 160x120 --quiet 2>&1 & pid=$!; until (( 0x$(sed -n 's/^SigCgt:\\t*//p' /proc/$pid/status 2> /dev/null || echo 0) & 2 )); do sleep 0.01; done; kill -INT $pid; wait $pid; echo exit-$?; } && test -z \"$(ls -A '${early_out}')\" && echo left-nothing")
  set_tests_properties(Quorvinal.ASignalBeforeTheFirstFrameExitsWith130 PROPERTIES
    PASS_REGULAR_EXPRESSION "stopped before its first frame; nothing was written\nexit-130\nleft-nothing" TIMEOUT 60)

  # --check-only answers whether a capture could start, and writes nothing.
  set(check_out ${CMAKE_CURRENT_BINARY_DIR}/capture-check-only)
  add_test(NAME Quorvinal.CheckOnlyAnswersAndWritesNothing
    COMMAND sh -c "rm -rf '${check_out}' && mkdir -p '${check_out}' && cd '${check_out}' && \"$<TARGET_FILE:quorvinal>\" --capture x.mp4 --to 1 --check-only; echo exit-$?; \"$<TARGET_FILE:quorvinal>\" --capture x.mp4 --resolution 161x120 --check-only 2>&1; echo exit-$?; test -z \"$(ls -A)\" && echo wrote-nothing")
  set_tests_properties(Quorvinal.CheckOnlyAnswersAndWritesNothing PROPERTIES
    PASS_REGULAR_EXPRESSION "^exit-0\nquorvinal: [^\n]*161x120[^\n]*\n[^\n]*\nexit-2\nwrote-nothing" TIMEOUT 60)
endif()

# One rule for the exit status of every program: 2 for options that are bad, ignored or
# against each other, before any work and with a message that names them; nothing is written.
# PROGRAM|ARGUMENTS|MESSAGE
set(refusals_out ${CMAKE_CURRENT_BINARY_DIR}/refused-options)
foreach(case IN ITEMS
    "quorvinal|--windowed --fullscreen|--windowed and --fullscreen are both given"
    "quorvinal|--capture a.mp4 --capture b.mp4 --to 1|--capture is given 2 times \\('a.mp4', 'b.mp4'\\)"
    "quorvinal|--capture a.webm --preset fast --to 1|--preset is H.264's speed preset, and a.webm is not"
    "quorvinal|--capture a.mp4 --overwrite --to 1|--overwrite is for a PNG sequence"
    "quorvinal|--capture '' --to 1|--capture needs a file name"
    "quorvinal|--capture none/a.mp4 --to 1|cannot write none/a.mp4: the folder none does not exist"
    "quorvinal|--capture none/f_%d.png --to 1|cannot write none/f_%d.png: the folder none does not exist"
    "quorvinal-render|--bogus|--bogus"
    "quorvinal-render|--gl --output a.png|--gl draws timeline frames"
    "quorvinal-render|--output ''|--output needs a file name"
    "quorvinal-scenestills|candy ''|the output file name is empty"
    "quorvinal-musicrender|''|the output file name is empty"
    "quorvinal-compose|''|the output file name is empty")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 program)
  list(GET case 1 args)
  list(GET case 2 message)
  if(TARGET ${program})
    string(MAKE_C_IDENTIFIER "${args}" name)
    add_test(NAME Refused.${program}.${name}
      COMMAND sh -c "rm -rf '${refusals_out}/${name}' && mkdir -p '${refusals_out}/${name}' && cd '${refusals_out}/${name}' && \"$<TARGET_FILE:${program}>\" ${args} 2>&1; echo exit-$?; test -z \"$(ls -A)\" && echo wrote-nothing")
    set_tests_properties(Refused.${program}.${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${program}: [^\n]*${message}.*exit-2\nwrote-nothing" TIMEOUT 60)
  endif()
endforeach()

# Listing the audio devices when the sound system cannot start says so and ends with 1.
if(TARGET quorvinal)
  add_test(NAME Quorvinal.NoAudioDevicesToListIsSaid
    COMMAND sh -c "SDL_AUDIODRIVER=no-such-driver \"$<TARGET_FILE:quorvinal>\" --list-audio-devices 2>&1; echo exit-$?")
  set_tests_properties(Quorvinal.NoAudioDevicesToListIsSaid PROPERTIES
    PASS_REGULAR_EXPRESSION "quorvinal: no audio devices found \\(SDL_AUDIODRIVER is 'no-such-driver'.*exit-1" TIMEOUT 60)
endif()
