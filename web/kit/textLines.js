// Line breaks in user text: a line feed, a carriage return and line feed, or
// a carriage return alone each end a line.
const BREAK = /\r\n|\r|\n/

// The number of lines a text holds (an empty text is one line).
export const lineCount = (text) => String(text ?? '').split(BREAK).length

// The text with every line break written as a line feed.
export const withLineFeeds = (text) => String(text ?? '').split(BREAK).join('\n')
