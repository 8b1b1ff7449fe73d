function expect_mentions(text, phrases, what)
  % EXPECT_MENTIONS  Fail unless TEXT holds, word for word, every phrase of
  % the cell array PHRASES; the message names WHAT and the phrase missing.
  for k = 1:numel(phrases)
    expect_true(! isempty(strfind(text, phrases{k})), "%s does not mention: %s", what, phrases{k});
  end
end
