# groff finds no place to break a line inside a run of Chinese characters, so a
# long Chinese sentence overruns the page. A zero-width break point (\:) after
# each Chinese comma, semicolon, colon, full stop, enumeration comma and closing
# parenthesis or quotation mark, and before each opening one, lets it break
# there, adding no space.
s/，/，\\:/g
s/；/；\\:/g
s/：/：\\:/g
s/。/。\\:/g
s/、/、\\:/g
s/）/）\\:/g
s/”/”\\:/g
s/（/\\:（/g
s/“/\\:“/g
