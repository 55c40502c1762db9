# cmake -DIN=script.js -DOUT=file.cpp -P embed_script.cmake: the script as a
# C++ string constant.
file(READ ${IN} text)
file(WRITE ${OUT} "#include \"platform/kwin/kwin_script_text.h\"\n\n"
  "namespace kivra::kwin {\nconst char* const kWindowsScript = R\"kivrajs(${text})kivrajs\";\n}\n")
