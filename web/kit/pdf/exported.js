// What an export says once its PDF is written: `success`, or where a
// character could not be printed, which ones (unprintedNotice, after `done`).
// The PDF code is loaded already by then; it is imported here on demand so
// that a screen that only offers an export does not load it.
export async function toastPdfExported(toast, doc, done, success) {
  const { unprintedNotice } = await import('./text.js')
  const notice = unprintedNotice(doc, done)
  if (notice) toast.error(notice)
  else toast.success(success)
}
