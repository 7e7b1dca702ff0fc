; Script-Fu for GIMP's batch mode: loads KiSS cels, 8- or 32-bit, with their
; palettes through GIMP's cel loader and exports each as a PNG of the cel's own size.
;
; (kisscut-export-cels "JOBS") reads from the file JOBS one list of jobs,
; each (CEL PALETTE PNG PLACE): the cel and the palette to load, the PNG to
; export and a text file that receives where the loader put the layer, as
; "X Y". A cel the loader refuses leaves neither file, and the jobs after it
; still run.

(define (kisscut-write-place offsets place)
  (let ((port (open-output-file place)))
    (display (car offsets) port)
    (display " " port)
    (display (cadr offsets) port)
    (newline port)
    (close-output-port port)))

(define (kisscut-export-cel cel palette png place)
  (let* ((image (car (file-cel-load RUN-NONINTERACTIVE cel cel palette)))
         (layer (aref (cadr (gimp-image-get-layers image)) 0))
         (offsets (gimp-drawable-offsets layer)))
    ; The loader sets the cel's offsets as the layer's position on a canvas
    ; that reaches to the cel's far corner: the canvas is cut to the layer,
    ; so that the PNG holds the cel's pixels alone.
    (gimp-image-resize-to-layers image)
    ; Indexed with alpha to RGB with alpha: the palette's colours, and the
    ; transparency the loader gives colour index 0. A 32-bit cel loads as
    ; RGB with alpha already.
    (if (= (car (gimp-image-base-type image)) INDEXED) (gimp-image-convert-rgb image))
    ; No interlacing, light compression, none of the optional chunks.
    (file-png-save2 RUN-NONINTERACTIVE image layer png png 0 1 0 0 0 0 0 0 0)
    (gimp-image-delete image)
    (kisscut-write-place offsets place)))

(define (kisscut-export-cels jobs-file)
  (let* ((port (open-input-file jobs-file))
         (jobs (read port)))
    (close-input-port port)
    ; catch: a refused cel ends its own job alone.
    (for-each (lambda (job) (catch #f (apply kisscut-export-cel job))) jobs)))
