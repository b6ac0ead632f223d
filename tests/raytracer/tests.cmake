# The headless render command: a small frame of the test world, and its option checking
# (a wrong value must end with exit code 2 and say what was wrong).
if(TARGET quorvinal-render)
  add_test(NAME quorvinal_render.writes_png
    COMMAND quorvinal-render --width 64 --height 48 --detail 2 --time 500
            --output ${CMAKE_CURRENT_BINARY_DIR}/render_tool_test.png)
  set_tests_properties(quorvinal_render.writes_png PROPERTIES PASS_REGULAR_EXPRESSION "Wrote .*64x48")
  foreach(case IN ITEMS "detail;--detail=3;invalid value '3' for --detail"
                        "width;--width=0;invalid value for --width '0'"
                        "unknown;--fast;not expected: --fast"
                        "missing_value;--time;--time: 1 required N missing"
                        "look;--look=sepia;invalid look 'sepia' \\(choose classic or remastered\\)")
    list(GET case 0 name)
    list(GET case 1 args)
    list(GET case 2 message)
    add_test(NAME quorvinal_render.rejects_${name}
      COMMAND sh -c "\"$<TARGET_FILE:quorvinal-render>\" --output /dev/null/x.png ${args}; test $? -eq 2")
    add_test(NAME quorvinal_render.explains_${name}
      COMMAND quorvinal-render --output /dev/null/x.png ${args})
    set_tests_properties(quorvinal_render.explains_${name} PROPERTIES
      PASS_REGULAR_EXPRESSION "${message}")
  endforeach()
endif()

