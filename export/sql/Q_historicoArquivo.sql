-- One published file of a run, under its history row's key; ordem counts
-- the files from 1 in the order they were published.
insert into orbex_ven.historico_neogrid_arquivo
       (id_historico_neogrid, ordem, nome_arquivo, tamanho_bytes, quantidade_linhas, sha256)
values (:id_historico_neogrid, :ordem, :nome_arquivo, :tamanho_bytes, :quantidade_linhas, :sha256)
